#pragma once

// How a recorded sync stands: still copying, or how it ended. The progress
// poll and the resumable check judge by the same rules.

#include <optional>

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

// The standing of `operation`, which has a pid: kRunning while
// RsyncChildren::runs; then by its status file (exit_status_path), or, for a
// record without one, by its log (read here). Reads only.
SyncEnd judge_sync_end(const SyncSeams& seams, const SyncOperation& operation);

}  // namespace velmaris::sync
