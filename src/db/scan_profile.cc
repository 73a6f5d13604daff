#include "db/scan_profile.h"

#include <utility>

namespace velmaris::db {
namespace {

Status read_text(const Statement& row, int column, std::string& out) {
  Result<std::string> value = row.text(column);
  if (!value) return Err(value.error());
  out = std::move(*value);
  return Ok();
}

Status read_count(const Statement& row, int column, std::uint64_t& out) {
  Result<std::uint64_t> value = row.uint64(column);
  if (!value) return Err(value.error());
  out = *value;
  return Ok();
}

}  // namespace

Result<ScanProfile> read_scan_profile(const Statement& row) {
  ScanProfile profile;
  Status read = read_text(row, 0, profile.scan_id);
  if (read) read = read_text(row, 1, profile.drive_name);
  if (read) read = read_text(row, 2, profile.drive_path);
  if (read) read = read_count(row, 3, profile.total_files);
  if (read) read = read_count(row, 4, profile.total_size_bytes);
  if (read) read = read_count(row, 5, profile.karaoke_count);
  if (read) read = read_count(row, 6, profile.music_video_count);
  if (read) read = read_count(row, 7, profile.audio_count);
  if (read) read = read_count(row, 8, profile.visual_count);
  if (read) read = read_count(row, 9, profile.other_count);
  if (read) read = read_count(row, 10, profile.corrupt_count);
  if (read) read = read_count(row, 11, profile.scan_duration_ms);
  if (read) read = read_text(row, 12, profile.scanned_at);
  if (!read) return Err(read.error());
  return profile;
}

Result<ScanProfile> select_scan_profile(Connection& db, std::string_view scan_id) {
  Result<Statement> query = db.prepare(std::string("SELECT ") + kScanProfileColumns + " FROM scans WHERE id = ?1");
  if (!query) return Err(std::move(query.error()));
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err(std::move(bound.error()));
  if (Status row = query->step_to_row(); !row) return Err(std::move(row.error()));
  return read_scan_profile(*query);
}

}  // namespace velmaris::db
