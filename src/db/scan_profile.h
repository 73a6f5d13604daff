#pragma once

// ScanProfile: the summary of one scan (its scans row) with the path of the
// database it was read from.

#include <cstdint>
#include <string>

#include "core/json/record.h"
#include "core/result.h"
#include "db/sqlite_connection.h"
#include "db/sqlite_statement.h"

namespace velmaris {

struct ScanProfile {
  std::string scan_id;
  std::string drive_name;
  std::string drive_path;
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::uint64_t karaoke_count = 0;
  std::uint64_t music_video_count = 0;
  std::uint64_t audio_count = 0;
  std::uint64_t visual_count = 0;
  std::uint64_t other_count = 0;
  std::uint64_t corrupt_count = 0;
  std::uint64_t scan_duration_ms = 0;
  std::string scanned_at;  // the stored text, UTC "YYYY-MM-DD HH:MM:SS"
  std::string db_path;     // empty where the caller knows the database already
};
VELMARIS_RECORD(ScanProfile, scan_id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count,
                music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at,
                db_path);

}  // namespace velmaris

namespace velmaris::db {

// The thirteen columns of scans that read_scan_profile expects, in order.
inline constexpr const char* kScanProfileColumns =
    "id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, music_video_count, "
    "audio_count, visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at";

// Reads the current row of a query selecting kScanProfileColumns first: text
// columns must be valid UTF-8 TEXT, counts INTEGER >= 0; the first column that
// breaks its rule fails the read with the typed-read error. db_path is left
// empty.
[[nodiscard]] Result<ScanProfile> read_scan_profile(const Statement& row);

// The scans row of `scan_id` read by read_scan_profile. Fails with the
// engine's text (the statement), "Query returned no rows" (no such id) or the
// reader's text; callers put their prefix in front.
[[nodiscard]] Result<ScanProfile> select_scan_profile(Connection& db, std::string_view scan_id);

}  // namespace velmaris::db
