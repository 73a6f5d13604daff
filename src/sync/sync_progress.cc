#include "sync/sync_progress.h"

#include <optional>
#include <utility>

#include "sync/sync_log_count.h"

namespace velmaris::sync {
namespace {

// The status by the process alone; nullopt for a process that ended unseen,
// which its log decides.
std::optional<SyncStatus> status_by_process(const SyncSeams& seams, const SyncOperation& operation) {
  if (!operation.pid) return operation.status;
  switch (seams.children.fate(operation.id, *operation.pid)) {
    case RsyncFate::kRunning:
      return operation.status;
    case RsyncFate::kSucceeded:
      return SyncStatus::kCompleted;
    case RsyncFate::kFailed:
      return SyncStatus::kFailed;
    case RsyncFate::kGone:
      break;
  }
  return std::nullopt;
}

SyncStatus status_by_log(const LogCount& log) {
  return !log.found || log.ending == LogEnding::kSummary ? SyncStatus::kCompleted : SyncStatus::kFailed;
}

}  // namespace

Result<SyncProgress> sync_check_progress(const SyncSeams& seams) {
  Result<std::optional<SyncOperation>> recorded = load_sync_state(seams.file_system);
  if (!recorded) return Err(std::move(recorded.error()));
  if (!recorded->has_value()) return Err("No active sync operation");
  const SyncOperation& operation = **recorded;

  // The process first: a log read before a process found gone is whole.
  const std::optional<SyncStatus> by_process = status_by_process(seams, operation);
  LogCount log = count_log_files(seams.file_system, operation.log_path);
  SyncProgress progress;
  progress.status = by_process.value_or(status_by_log(log));
  progress.files_transferred = log.files;
  progress.current_file = std::move(log.current_file);
  progress.current_file_percent = log.current_file_percent;
  if (progress.status == SyncStatus::kFailed) {
    progress.error_lines = std::move(log.error_lines);
    progress.error_line_count = log.error_line_count;
  }
  return progress;
}

}  // namespace velmaris::sync
