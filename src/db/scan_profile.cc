/*
 * Turns a scans row into a ScanProfile. select_scan_profile runs the query on kScanProfileColumns
 * for one id and hands the current row to read_scan_profile, which reads the thirteen columns by
 * position.
 */
#include "db/scan_profile.h"

namespace velmaris::db {

Result<ScanProfile> read_scan_profile(const Statement& row) {
  ScanProfile profile;
  // Each read runs only while every earlier one has succeeded, so the first failing column decides
  // the error and the later fields stay default.
  Status read = read_into(row, 0, profile.scan_id);
  if (read) read = read_into(row, 1, profile.drive_name);
  if (read) read = read_into(row, 2, profile.drive_path);
  if (read) read = read_into(row, 3, profile.total_files);
  if (read) read = read_into(row, 4, profile.total_size_bytes);
  if (read) read = read_into(row, 5, profile.karaoke_count);
  if (read) read = read_into(row, 6, profile.music_video_count);
  if (read) read = read_into(row, 7, profile.audio_count);
  if (read) read = read_into(row, 8, profile.visual_count);
  if (read) read = read_into(row, 9, profile.other_count);
  if (read) read = read_into(row, 10, profile.corrupt_count);
  if (read) read = read_into(row, 11, profile.scan_duration_ms);
  if (read) read = read_into(row, 12, profile.scanned_at);
  // The typed-read error is returned without a prefix.
  if (!read) return Err(read.error());
  return profile;
}

Result<ScanProfile> select_scan_profile(Connection& db, std::string_view scan_id) {
  Result<Statement> query = db.prepare(std::string("SELECT ") + kScanProfileColumns + " FROM scans WHERE id = ?1");
  if (!query) return Err(std::move(query.error()));
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err(std::move(bound.error()));
  // An unknown id stops here, before any column is read.
  if (Status row = query->step_to_row(); !row) return Err(std::move(row.error()));
  return read_scan_profile(*query);
}

}  // namespace velmaris::db
