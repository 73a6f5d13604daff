#pragma once

// The scan command: walks a drive or folder, then stores the walk as a new
// scan in the drive's profile database, and answers with its totals and
// naming warnings.
//
// Phases: the scan begins under its ScanControl (the cancel flag cleared,
// the scan counted as under way until it returns); the path is checked (a
// path that cannot be walked opens no database); the drive's database, when
// it exists, is checked, and the walk runs (progress reports, and
// cancellation at its next entry) while a second thread stores the recorded
// files into the scan's private database (scan_store.h); then the last rows,
// the scans row and the scan's move into the drive's database, which cannot
// be cancelled and report nothing. The drive's database is written only in
// that last phase.
//
// The scans row and all its media_files rows are stored in one transaction:
// a failure at any step leaves nothing of the scan, and a walk that fails or
// is cancelled leaves no trace (a database this scan would have created does
// not appear).
//
// Blocks for the whole scan: run it on a blocking worker.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "scanner/scan/scan_control.h"
#include "scanner/scan/scan_store.h"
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
  // The process's scans (commands::process_scans() in the application):
  // their cancel flag, cleared at the start and read at every entry of the
  // walk, and their count.
  ScanControl& scans;
  // How the rows are stored while the walk runs; the defaults are the
  // application's.
  ScanStoreOptions store{};
};

// Scans `path` into the profile database of its drive name. Fails with:
//   "Path does not exist: {}", "Path is not a directory: {}": no database
//   opened or created;
//   open_profile_db's errors (an existing database that cannot be opened or
//   set up);
//   "Scan cancelled" (and the walk's other errors): nothing stored; also,
//   with nothing opened, when `scans` was stopped before the scan began;
//   "Transaction error: {}", "Prepare error: {}", "Insert error: {}",
//   "Failed to save scan: {}", "Commit error: {}": nothing of the scan
//   stored.
[[nodiscard]] Result<ScanResult> scan_drive(std::string_view path, const ScanDriveHooks& hooks);

// Sets the cancel flag of `scans` and answers "Scan cancellation
// requested", whether or not a scan is running. Never fails.
std::string cancel_scan(ScanControl& scans);

}  // namespace velmaris::scanner
