/*
 * Answers a progress poll for the recorded sync. It loads the record, judges the status from the
 * recorded process's end, and then reads the counts, current file and percentage from the sync's
 * log.
 */
#include "sync/sync_progress.h"

#include <optional>
#include <utility>

#include "sync/sync_end.h"
#include "sync/sync_log_count.h"

namespace velmaris::sync {
namespace {

SyncStatus reported_status(const SyncSeams& seams, const SyncOperation& operation) {
  // Without a pid there is no process to judge, so the stored status stands.
  if (!operation.pid) return operation.status;
  switch (judge_sync_end(seams, operation)) {
    case SyncEnd::kRunning:
      return operation.status;
    case SyncEnd::kCompleted:
    // An unknown end is reported as completed, the same as a clean exit.
    case SyncEnd::kUnknown:
      return SyncStatus::kCompleted;
    case SyncEnd::kFailed:
      return SyncStatus::kFailed;
    case SyncEnd::kInterrupted:
      // An interrupted end falls out of the switch and is reported as paused.
      break;
  }
  return SyncStatus::kPaused;
}

}  // namespace

Result<SyncProgress> sync_check_progress(const SyncSeams& seams) {
  Result<std::optional<SyncOperation>> recorded = load_sync_state(seams.file_system);
  if (!recorded) return Err(std::move(recorded.error()));
  if (!recorded->has_value()) return Err("No active sync operation");
  const SyncOperation& operation = **recorded;

  // The process first: a log read after a process found gone is whole.
  SyncProgress progress;
  progress.status = reported_status(seams, operation);
  LogCount log = count_log_files(seams.file_system, operation.log_path);
  progress.files_transferred = log.files;
  progress.current_file = std::move(log.current_file);
  progress.current_file_percent = log.current_file_percent;
  // For any other status the error lines stay empty and the count stays 0.
  if (progress.status == SyncStatus::kFailed) {
    progress.error_lines = std::move(log.error_lines);
    progress.error_line_count = log.error_line_count;
  }
  return progress;
}

}  // namespace velmaris::sync
