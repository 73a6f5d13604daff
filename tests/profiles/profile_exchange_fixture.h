#pragma once

// Scans stored in a fresh HOME, and the means to read back what an export or
// import left: the files of a folder, the rows of a scan.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/clock.h"
#include "db/profile_test_fixture.h"
#include "support/temp_folder.h"

namespace velmaris::profiles {

// One media_files row as a comparable tuple: filename, path, extension,
// size_bytes, media_type, artist, title, brand, is_corrupt, content_tag.
using StoredFile =
    std::tuple<std::string, std::string, std::string, std::int64_t, std::string, std::optional<std::string>,
               std::optional<std::string>, std::optional<std::string>, std::int64_t, std::optional<std::string>>;

class ProfileExchangeTest : public db::ProfileTest {
 protected:
  // 2025-03-14 09:30:05.5 UTC.
  static TimePoint export_time() {
    using namespace std::chrono;
    return sys_days{year{2025} / March / 14} + hours{9} + minutes{30} + seconds{5} + milliseconds{500};
  }

  // A file with every column set, and text that needs escapes.
  static db::ScanFileRow tagged_file() {
    return db::ScanFileRow{.filename = "SC8125-01 - Queen - Bohemian \"Rhapsody\".mp4",
                           .path = "/media/DJ/Karaoke/SC8125-01.mp4",
                           .extension = "mp4",
                           .size_bytes = 73400320,
                           .media_type = "karaoke",
                           .artist = "Queen",
                           .title = "Bohemian \"Rhapsody\"\\ caf\xC3\xA9\x01",
                           .brand = "SC",
                           .is_corrupt = true,
                           .content_tag = "karaoke_video"};
  }
  // A file without artist, title, brand or content tag.
  static db::ScanFileRow plain_file() {
    return db::ScanFileRow{.filename = "notes.txt",
                           .path = "/media/DJ/notes.txt",
                           .extension = "txt",
                           .size_bytes = 0,
                           .media_type = "other"};
  }

  // The rows of `scan_id` in the database of `drive_name`, by filename.
  std::vector<StoredFile> stored_files(const std::string& drive_name, const std::string& scan_id) {
    db::Connection db = open_file(profiles() / db::database_file_name(drive_name));
    Result<db::Statement> query = db.prepare(
        "SELECT filename, path, extension, size_bytes, media_type, artist, title, brand, is_corrupt, content_tag "
        "FROM media_files WHERE scan_id = ?1 ORDER BY filename, rowid");
    EXPECT_TRUE(query.has_value());
    std::vector<StoredFile> rows;
    if (!query) return rows;
    EXPECT_TRUE(query->bind_text(1, scan_id).has_value());
    while (true) {
      Result<bool> row = query->step();
      EXPECT_TRUE(row.has_value());
      if (!row || !*row) break;
      rows.emplace_back(*query->text(0), *query->text(1), *query->text(2), *query->int64(3), *query->text(4),
                        *query->optional_text(5), *query->optional_text(6), *query->optional_text(7), *query->int64(8),
                        *query->optional_text(9));
    }
    return rows;
  }

  // The names in a folder, sorted.
  static std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempFolder out_;
  FixedClock clock_{export_time()};
};

}  // namespace velmaris::profiles
