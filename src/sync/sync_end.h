#pragma once

// How a recorded sync stands: still copying, or how it ended. The progress
// poll and the resumable check judge by the same rules.

#include <optional>
#include <string>
#include <vector>

#include "core/process/exit_status_keeper.h"
#include "sync/sync_log_count.h"
#include "sync/sync_runner.h"
#include "sync/sync_state.h"

namespace velmaris::sync {

enum class SyncEnd {
  kRunning,      // its process answers
  kCompleted,    // rsync ended with status 0
  kFailed,       // rsync ended with another status: it reported what it could not copy
  kInterrupted,  // it stopped half-way without a failure: killed, or the machine went off
  kUnknown,      // gone, with neither a status file nor a log to tell (a record of an earlier version)
};

// rsync's status for a run it stopped because it received SIGINT, SIGTERM or
// SIGHUP: a sync stopped from outside, not one that failed.
inline constexpr int kRsyncStoppedBySignal = 20;

// How an rsync ended by its waiting parent's status file: exit 0 completed;
// kRsyncStoppedBySignal, a signal, or no status at all interrupted; any other
// exit status (23 and 24 among them) failed.
SyncEnd end_by_exit_status(const std::optional<process::ChildEnd>& end);

// How a sync recorded without a status file ended, by its log alone: the
// closing summary completed, the summary followed by an "rsync error:" line
// failed, a log without the summary interrupted, no log at all unknown.
SyncEnd end_by_log(const LogCount& log);

// Whether a process started with `command_line` (its argv, as
// process_command_line reads it) is the sync `operation` records: for a
// record with `exit_status_path`, the sync's waiting parent (argv[1] is
// process::kExitStatusKeeperArgument and argv[2] that very path, whichever
// of our executables it is); for a record of an earlier version, whose pid
// is that of rsync itself (nohup becomes rsync), a program named `rsync`
// (argv[0], or argv[1] after `nohup` for the moment before nohup becomes
// it). Any other program that now holds the recorded pid (one that took it
// after a reboot, or after the sync's processes were killed) is not the
// sync.
bool is_sync_process(const std::vector<std::string>& command_line, const SyncOperation& operation);

// The standing of `operation`, which has a pid. A status file that tells how
// rsync ended (exit_status_path) decides first, even while the pid answers.
// Otherwise kRunning while the recorded process runs and is the sync's: a
// child of this run while RsyncChildren::runs; a process of an earlier run
// while it answers (process_answers) and is_sync_process holds. Otherwise it
// is gone: judged by its status file (written since the first look), or, for
// a record without one, by its log (read here). Reads only.
SyncEnd judge_sync_end(const SyncSeams& seams, const SyncOperation& operation);

}  // namespace velmaris::sync
