#pragma once

// The progress poll of the recorded sync: its status and the files its log
// lists so far.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // The current file's percentage from its last progress segment; null before
  // rsync reports one.
  std::optional<std::uint32_t> current_file_percent;
  // When `status` is `failed`: the first error lines of the log (at most
  // kKeptErrorLines) and how many it holds; otherwise empty and 0.
  std::vector<std::string> error_lines;
  std::uint64_t error_line_count = 0;
};
VELMARIS_RECORD(SyncProgress, files_transferred, files_skipped, bytes_transferred, current_file, status,
                current_file_percent, error_lines, error_line_count);

}  // namespace velmaris

namespace velmaris::sync {

// The progress of the recorded sync. Its status:
//   - without a pid: the recorded status, whatever the process does;
//   - with a pid, by judge_sync_end (sync_end.h): the recorded status while
//     it runs; `completed` when rsync ended with status 0; `failed` when it
//     ended with another status; `paused` when it stopped half-way without a
//     failure (killed, or the machine went off, whatever program may hold
//     its pid now); for a record of an earlier version, whose end only its
//     log tells, `completed` also when there is no log at all.
// The count, the current file and its percentage, and (for `failed`) the
// error lines come from the log at `log_path` (count_log_files). Writes
// nothing: neither the store nor the log, whatever it finds. Fails with the
// store's read texts, or "No active sync operation" when nothing is recorded.
[[nodiscard]] Result<SyncProgress> sync_check_progress(const SyncSeams& seams);

}  // namespace velmaris::sync
