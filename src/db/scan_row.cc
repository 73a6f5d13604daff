/*
 * Builds and runs the INSERT for one scans row. The SQL text changes only through two fixed
 * choices: whether an existing id is replaced, and whether scanned_at is bound or computed by the
 * engine. Every scan value reaches the statement by binding.
 */
#include "db/scan_row.h"

#include <fmt/format.h>

namespace velmaris::db {

Status insert_scan_row(Connection& db, std::string_view scan_id, const ScanRow& scan, OnExistingScan on_existing) {
  // kReplace gives "INSERT OR REPLACE INTO" and kFail gives "INSERT INTO". A set scanned_at adds
  // parameter ?13; an empty one puts datetime('now') in its place, so the statement has 12
  // parameters.
  const std::string sql = fmt::format(
      "INSERT {}INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
      "music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, {})",
      on_existing == OnExistingScan::kReplace ? "OR REPLACE " : "", scan.scanned_at ? "?13" : "datetime('now')");
  Result<Statement> statement = db.prepare(sql);
  if (!statement) return Err(std::move(statement.error()));
  // Each bind runs only while the ones before it succeeded. The first failure is returned and the
  // statement never runs.
  Status bound = statement->bind_text(1, scan_id);
  if (bound) bound = statement->bind_text(2, scan.drive_name);
  if (bound) bound = statement->bind_text(3, scan.drive_path);
  if (bound) bound = statement->bind_uint64(4, scan.total_files);
  if (bound) bound = statement->bind_uint64(5, scan.total_size_bytes);
  if (bound) bound = statement->bind_uint64(6, scan.karaoke_count);
  if (bound) bound = statement->bind_uint64(7, scan.music_video_count);
  if (bound) bound = statement->bind_uint64(8, scan.audio_count);
  if (bound) bound = statement->bind_uint64(9, scan.visual_count);
  if (bound) bound = statement->bind_uint64(10, scan.other_count);
  if (bound) bound = statement->bind_uint64(11, scan.corrupt_count);
  if (bound) bound = statement->bind_uint64(12, scan.scan_duration_ms);
  // ?13 exists in the SQL only when scanned_at is set, so it is bound only then.
  if (bound && scan.scanned_at) bound = statement->bind_text(13, *scan.scanned_at);
  if (!bound) return bound;
  return statement->run();
}

}  // namespace velmaris::db
