#pragma once

// The progress poll of the recorded sync: its status and the files its log
// lists so far.

#include <cstdint>
#include <string>

#include "core/json/record.h"
#include "core/result.h"
#include "sync/sync_runner.h"
#include "sync/sync_state.h"

namespace velmaris {

// The reply of a poll. `files_skipped` and `bytes_transferred` are always 0.
struct SyncProgress {
  std::uint64_t files_transferred = 0;
  std::uint64_t files_skipped = 0;
  std::uint64_t bytes_transferred = 0;
  std::string current_file;
  SyncStatus status = SyncStatus::kPending;
};
VELMARIS_RECORD(SyncProgress, files_transferred, files_skipped, bytes_transferred, current_file, status);

}  // namespace velmaris

namespace velmaris::sync {

// The progress of the recorded sync. Its status:
//   - without a pid: the recorded status, whatever the process does;
//   - with a pid (RsyncChildren::fate): the recorded status while the process
//     answers; `failed` when this run saw its rsync end with a status other
//     than 0 or 24, or by a signal; otherwise `completed` (also when it
//     ended unseen, while the application was closed).
// The count and the current file come from the log at `log_path`
// (count_log_files). Writes nothing: neither the store nor the log, whatever
// it finds. Fails with the store's read texts, or "No active sync operation"
// when nothing is recorded.
[[nodiscard]] Result<SyncProgress> sync_check_progress(const SyncSeams& seams);

}  // namespace velmaris::sync
