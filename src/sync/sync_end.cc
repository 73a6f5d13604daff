#include "sync/sync_end.h"

namespace velmaris::sync {

SyncEnd end_by_exit_status(const std::optional<process::ChildEnd>& end) {
  if (!end || !end->exit_code || *end->exit_code == kRsyncStoppedBySignal) return SyncEnd::kInterrupted;
  return *end->exit_code == 0 ? SyncEnd::kCompleted : SyncEnd::kFailed;
}

SyncEnd end_by_log(const LogCount& log) {
  if (!log.found) return SyncEnd::kUnknown;
  switch (log.ending) {
    case LogEnding::kSummary:
      return SyncEnd::kCompleted;
    case LogEnding::kSummaryAndError:
      return SyncEnd::kFailed;
    case LogEnding::kUnfinished:
      break;
  }
  return SyncEnd::kInterrupted;
}

SyncEnd judge_sync_end(const SyncSeams& seams, const SyncOperation& operation) {
  if (seams.children.runs(operation.id, *operation.pid)) return SyncEnd::kRunning;
  // Gone: its waiting parent wrote the status file before it exited, if it
  // saw rsync end at all.
  if (operation.exit_status_path) {
    return end_by_exit_status(process::read_child_end(seams.file_system, *operation.exit_status_path));
  }
  return end_by_log(count_log_files(seams.file_system, operation.log_path));
}

}  // namespace velmaris::sync
