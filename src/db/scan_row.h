#pragma once

// The scans row of one scan, and its insert.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::db {

struct ScanRow {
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
  // Empty: the column's default, UTC datetime('now') when the row is written.
  std::optional<std::string> scanned_at{};
};

// What an insert does when a scans row with the same id exists.
enum class OnExistingScan {
  kFail,     // the insert fails with the engine's constraint text
  kReplace,  // the row is replaced (INSERT OR REPLACE); its file rows stay
};

// Inserts the scans row of `scan_id`. Fails with the engine's text, or with
// "Integer {} is too large to store" for a count above the largest signed
// 64-bit integer.
[[nodiscard]] Status insert_scan_row(Connection& db, std::string_view scan_id, const ScanRow& scan,
                                     OnExistingScan on_existing = OnExistingScan::kFail);

}  // namespace velmaris::db
