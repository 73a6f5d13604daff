#include "sync/sync_progress.h"

#include <optional>
#include <utility>

#include "sync/sync_log_count.h"

namespace velmaris::sync {
namespace {

SyncStatus reported_status(const SyncSeams& seams, const SyncOperation& operation) {
  if (!operation.pid) return operation.status;
  switch (seams.children.fate(operation.id, *operation.pid)) {
    case RsyncFate::kRunning:
      return operation.status;
    case RsyncFate::kFailed:
      return SyncStatus::kFailed;
    case RsyncFate::kSucceeded:
    case RsyncFate::kGone:
      break;
  }
  return SyncStatus::kCompleted;
}

}  // namespace

Result<SyncProgress> sync_check_progress(const SyncSeams& seams) {
  Result<std::optional<SyncOperation>> recorded = load_sync_state(seams.file_system);
  if (!recorded) return Err(std::move(recorded.error()));
  if (!recorded->has_value()) return Err("No active sync operation");
  const SyncOperation& operation = **recorded;

  SyncProgress progress;
  progress.status = reported_status(seams, operation);
  LogCount count = count_log_files(seams.file_system, operation.log_path);
  progress.files_transferred = count.files;
  progress.current_file = std::move(count.last_file);
  return progress;
}

}  // namespace velmaris::sync
