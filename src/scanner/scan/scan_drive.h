#pragma once

// The scan command: walks a drive or folder, then stores the walk as a new
// scan in the drive's profile database, and answers with its totals and
// naming warnings.
//
// Phases: the cancel flag is cleared; the walk runs (progress reports, and
// cancellation at its next entry); then the database phase, which cannot be
// cancelled and reports nothing. The recorded files are kept packed in
// memory until the walk has finished, so that a walk that fails or is
// cancelled opens (and creates) no database and stores nothing, and the
// database's write lock is held only while the rows go in, not for the
// length of a walk over a slow drive.
//
// The scans row and all its media_files rows are stored in one transaction:
// a failure at any step of the database phase leaves nothing of the scan.
//
// Blocks for the whole scan: run it on a blocking worker.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "scanner/walker/scan_types.h"
#include "scanner/walker/walk_drive.h"
#include "scanner/walker/walk_file_system.h"

namespace velmaris {

// The reply of scan_drive. It carries no scan id and no files: the interface
// finds scans through the profile listings.
struct ScanResult {
  std::string drive_name;
  std::string drive_path;  // the path argument exactly as passed
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::uint64_t karaoke_count = 0;
  std::uint64_t music_video_count = 0;
  std::uint64_t audio_count = 0;
  std::uint64_t visual_count = 0;
  std::uint64_t other_count = 0;
  std::uint64_t corrupt_count = 0;
  std::uint64_t scan_duration_ms = 0;  // the walk only; the database writes are not included
  std::uint64_t resource_fork_files_skipped = 0;
  std::vector<FolderWarning> folder_warnings;
};
VELMARIS_RECORD(ScanResult, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, music_video_count,
                audio_count, visual_count, other_count, corrupt_count, scan_duration_ms, resource_fork_files_skipped,
                folder_warnings);

}  // namespace velmaris

namespace velmaris::scanner {

inline constexpr std::string_view kScanCancellationRequested = "Scan cancellation requested";

struct ScanDriveHooks {
  WalkFileSystem& file_system;
  ScanProgressSink& progress;
  // The process-wide scan-cancel flag (ipc::scan_cancel_flag() in the
  // application): cleared at the start, read at every entry of the walk.
  std::atomic<bool>& cancel;
};

// Scans `path` into the profile database of its drive name. Fails with:
//   the walk's errors ("Path does not exist: {}", "Path is not a directory:
//   {}", "Scan cancelled"): nothing stored, no database opened or created;
//   open_profile_db's errors (the database may have been created empty);
//   "Transaction error: {}", "Prepare error: {}", "Insert error: {}",
//   "Failed to save scan: {}", "Commit error: {}": nothing of the scan
//   stored.
[[nodiscard]] Result<ScanResult> scan_drive(std::string_view path, const ScanDriveHooks& hooks);

// Sets `cancel` and answers "Scan cancellation requested", whether or not a
// scan is running. Never fails.
std::string cancel_scan(std::atomic<bool>& cancel);

}  // namespace velmaris::scanner
