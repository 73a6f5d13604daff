/*
 * Runs one scan command. It registers the scan with ScanControl, checks the root path, and opens a
 * ScanStore for the drive name. It then walks the drive with the store's file sink and the shared
 * cancel flag. A failed walk abandons the store; a successful one finishes it with the scans row.
 * The walk's summary feeds both the stored row and the reply, through two field-by-field copies
 * that differ in what they carry.
 */
#include "scanner/scan/scan_drive.h"

#include <memory>
#include <optional>
#include <string>

#include "db/scan_writer.h"
#include "scanner/scan/scan_store.h"
#include "scanner/walker/drive_name.h"

namespace velmaris::scanner {
namespace {

// The stored row takes only the counts and timing; the skipped resource-fork count and the folder
// warnings go to the reply alone.
db::ScanRow scan_row(const WalkSummary& summary) {
  return db::ScanRow{
      .drive_name = summary.drive_name,
      .drive_path = summary.drive_path,
      .total_files = summary.total_files,
      .total_size_bytes = summary.total_size_bytes,
      .karaoke_count = summary.karaoke_count,
      .music_video_count = summary.music_video_count,
      .audio_count = summary.audio_count,
      .visual_count = summary.visual_count,
      .other_count = summary.other_count,
      .corrupt_count = summary.corrupt_count,
      .scan_duration_ms = summary.scan_duration_ms,
  };
}

// Takes the summary by rvalue so its strings and warnings vector are moved, not copied; it is used
// last because the summary is emptied afterwards.
ScanResult scan_result(WalkSummary&& summary) {
  return ScanResult{
      .drive_name = std::move(summary.drive_name),
      .drive_path = std::move(summary.drive_path),
      .total_files = summary.total_files,
      .total_size_bytes = summary.total_size_bytes,
      .karaoke_count = summary.karaoke_count,
      .music_video_count = summary.music_video_count,
      .audio_count = summary.audio_count,
      .visual_count = summary.visual_count,
      .other_count = summary.other_count,
      .corrupt_count = summary.corrupt_count,
      .scan_duration_ms = summary.scan_duration_ms,
      .resource_fork_files_skipped = summary.resource_fork_files_skipped,
      .folder_warnings = std::move(summary.folder_warnings),
  };
}

}  // namespace

Result<ScanResult> scan_drive(std::string_view path, const ScanDriveHooks& hooks) {
  // Counted until the scan's threads and files are gone (declared first,
  // destroyed last).
  const std::optional<ScanControl::Running> running = hooks.scans.begin();
  // begin() is empty only after stop(), and the same "Scan cancelled" text a cancelled walk gives
  // is returned here.
  if (!running) return Err("Scan cancelled");
  // A path that cannot be walked opens (and creates) no database.
  if (Status root = check_walk_root(path, hooks.file_system); !root) return Err(std::move(root.error()));
  Result<std::unique_ptr<ScanStore>> store = ScanStore::open(drive_name_of(path), hooks.store);
  if (!store) return Err(std::move(store.error()));
  // The walk writes into the store's sink, so files reach the storing side while the walk runs;
  // ids_above is taken from the store before walking.
  WalkHooks walk{hooks.file_system, (*store)->files(), hooks.progress, hooks.scans.cancel_flag()};
  walk.ids_above = (*store)->ids_above();
  Result<WalkSummary> summary = walk_drive(path, walk);
  if (!summary) {
    (*store)->abandon();
    return Err(std::move(summary.error()));
  }
  // finish is the last phase, which the cancel flag does not stop; its error is passed on as it
  // comes.
  if (Status stored = (*store)->finish(scan_row(*summary)); !stored) return Err(std::move(stored.error()));
  return scan_result(std::move(*summary));
}

std::string cancel_scan(ScanControl& scans) {
  // Only the flag is set, and a scan already past its walk is not affected by it.
  scans.cancel();
  return std::string(kScanCancellationRequested);
}

}  // namespace velmaris::scanner
