#include "scanner/scan/scan_drive.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "core/uuid.h"
#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "scanner/scan/scanned_file_buffer.h"

namespace velmaris::scanner {
namespace {

// The page cache of the scan's connection while it writes (the engine's
// default is 2 MiB): the random keys of the id, filename and artist indexes
// touch pages all over the file, and with a small cache every insert spills
// pages and reads them back. 64 bytes per file, between 16 and 128 MiB: a
// million files get 64 MiB. Connection-local; nothing is stored in the file.
std::string scan_cache_pragma(std::uint64_t files) {
  const std::uint64_t kib = std::clamp<std::uint64_t>(files * 64 / 1024, 16 * 1024, 128 * 1024);
  return fmt::format("PRAGMA cache_size = -{}", kib);
}

db::ScanFileRow file_row(const BufferedFile& file) {
  return db::ScanFileRow{
      .id = file.id,
      .filename = file.filename,
      .path = file.path,
      .extension = file.extension,
      .size_bytes = file.size_bytes,
      .media_type = media_type_text(file.media_type),
      .artist = file.artist,
      .title = file.title,
      .brand = file.brand,
      .is_corrupt = file.is_corrupt,
      .content_tag =
          file.content_tag ? std::optional<std::string_view>(content_tag_text(*file.content_tag)) : std::nullopt,
  };
}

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

// Stores the walk as one scan, all or nothing.
Status store_scan(const WalkSummary& summary, const ScannedFileBuffer& files) {
  Result<db::Connection> db = db::open_profile_db(summary.drive_name);
  if (!db) return Err(std::move(db.error()));
  // Only a hint: a connection that refuses it stores the scan all the same.
  (void)db->execute(scan_cache_pragma(summary.total_files));
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db, new_uuid_v4());
  if (!writer) return Err(std::move(writer.error()));
  Status added = files.for_each([&](const BufferedFile& file) { return writer->add_file(file_row(file)); });
  if (!added) return added;
  return writer->commit(scan_row(summary));
}

}  // namespace

Result<ScanResult> scan_drive(std::string_view path, const ScanDriveHooks& hooks) {
  hooks.cancel.store(false, std::memory_order_relaxed);
  ScannedFileBuffer files;
  Result<WalkSummary> summary = walk_drive(path, WalkHooks{hooks.file_system, files, hooks.progress, hooks.cancel});
  if (!summary) return Err(std::move(summary.error()));
  if (Status stored = store_scan(*summary, files); !stored) return Err(std::move(stored.error()));
  return scan_result(std::move(*summary));
}

std::string cancel_scan(std::atomic<bool>& cancel) {
  cancel.store(true, std::memory_order_relaxed);
  return std::string(kScanCancellationRequested);
}

}  // namespace velmaris::scanner
