#pragma once

// The syncs this run of the application started, each a waiting parent that
// runs one rsync and writes how it ended (exit_status_keeper.h). Each is
// reaped by a waiter thread of its own that keeps how it ended, keyed by the
// sync's operation id, for the rest of the run. An exited one is therefore
// never a zombie that still answers the liveness test, and once one is known
// to have ended its status file is in place.
//
// A process that no one here started (a sync recorded by an earlier run) is
// tested with process_answers alone: whether it is still the sync's is for
// the caller to tell (sync_end.h).
//
// Thread-safe. Waiters own their share of the state, so an RsyncChildren may
// go away while its children still run.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmaris::sync {

// How a child ended, as its waiter saw it. The waiting parent exits with its
// rsync's status (128 + the signal for a signal).
struct RsyncExit {
  std::optional<int> exit_code;  // nullopt when a signal ended it, or when the status is unknown
  int signal = 0;                // the signal that ended it, else 0
  bool known = true;             // false when the waiter could not learn it
};

class RsyncChildren {
 public:
  RsyncChildren();

  // The application's registry.
  static RsyncChildren& instance();

  // Takes charge of a child just started for `operation_id`: a detached
  // waiter thread reaps it and records how it ended.
  // REQUIRES: `pid` is a child of this process that nothing else waits for.
  void adopt(const std::string& operation_id, pid_t pid);

  // Whether this run started the sync of `operation_id` (adopt). Such a
  // child's pid is the sync's for as long as runs() says so: it is reaped
  // only after its end is recorded, so no other process can have it.
  bool started(const std::string& operation_id) const;

  // How the child of `operation_id` ended; nullopt while it runs or when no
  // child of this run has that id.
  std::optional<RsyncExit> exit_of(const std::string& operation_id) const;

  // Blocks until the waiter of `operation_id` has recorded its end.
  // REQUIRES: adopt() was called with `operation_id`.
  RsyncExit wait_for_exit(const std::string& operation_id) const;

  // Whether the recorded sync with process id `pid` still runs: false once
  // this run has seen its child of that id end, else process_answers(pid). A
  // child of this run that has ended (a zombie) but whose end is not recorded
  // yet is waited for, so false means it is over and reaped.
  bool runs(const std::string& operation_id, std::uint32_t pid) const;

  // Ends a child adopted here (SIGTERM to its process group: the waiting
  // parent, its rsync and the helpers rsync forked) and waits until its
  // waiter has reaped it.
  // REQUIRES: adopt(operation_id, pid).
  RsyncExit stop(const std::string& operation_id, pid_t pid);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmaris::sync
