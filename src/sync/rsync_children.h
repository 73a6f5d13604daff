#pragma once

// The rsync processes this run of the application started, each reaped by a
// waiter thread of its own that keeps how it ended, keyed by the sync's
// operation id, for the rest of the run. An exited child is therefore never
// a zombie that still answers the liveness test, and a sync that ended while
// the application ran is known to have completed or failed.
//
// A process that no one here started (a sync recorded by an earlier run) is
// tested with process_answers alone; how it ended cannot be known.
//
// Thread-safe. Waiters own their share of the state, so an RsyncChildren may
// go away while its children still run.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmaris::sync {

// How a child ended, as its waiter saw it.
struct RsyncExit {
  std::optional<int> exit_code;  // nullopt when a signal ended it, or when the status is unknown
  int signal = 0;                // the signal that ended it, else 0
  bool known = true;             // false when the waiter could not learn it

  // Exited with status 0, or 24: files that vanished while the copy ran.
  bool succeeded() const { return exit_code == 0 || exit_code == 24; }
};

// Where a recorded sync's process stands.
enum class RsyncFate {
  kRunning,    // the process answers
  kSucceeded,  // this run saw it end with status 0 or 24
  kFailed,     // this run saw it end with another status, or by a signal
  kGone,       // it no longer answers, and how it ended is not known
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

  // How the child of `operation_id` ended; nullopt while it runs or when no
  // child of this run has that id.
  std::optional<RsyncExit> exit_of(const std::string& operation_id) const;

  // Blocks until the waiter of `operation_id` has recorded its end.
  // REQUIRES: adopt() was called with `operation_id`.
  RsyncExit wait_for_exit(const std::string& operation_id) const;

  // The fate of a recorded sync with process id `pid`: how its child ended
  // when this run started it and has seen it end, else kRunning while
  // process_answers(pid), else kGone. A child of this run is never reported
  // kGone: its waiter records the end before it reaps the process, and a
  // child that has ended (a zombie) but whose end is not recorded yet is
  // waited for.
  RsyncFate fate(const std::string& operation_id, std::uint32_t pid) const;

  // Ends a child adopted here (SIGTERM to its process group: rsync and the
  // helpers it forked) and waits until its waiter has reaped it.
  // REQUIRES: adopt(operation_id, pid).
  RsyncExit stop(const std::string& operation_id, pid_t pid);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmaris::sync
