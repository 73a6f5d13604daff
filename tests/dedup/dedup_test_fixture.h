#pragma once

// Scans stored from a short list of files, files made on disk under a fresh
// HOME, and a database whose file rows fail while they are read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/profile_test_fixture.h"

namespace velmaris::dedup {

// One media_files row to store.
struct StoredFile {
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string extension = "mp3";
  bool corrupt = false;
  std::string media_type = "audio";
  std::optional<std::string> content_tag{};
  std::optional<std::string> filename{};  // the last component of `path` when absent
};

class DedupTest : public db::ProfileTest {
 protected:
  // Stores one scan of `drive_name` whose rows are `files`, in this order
  // (which is the order the queries by scan return them).
  static void store_files(const std::string& drive_name, const std::string& scan_id,
                          const std::vector<StoredFile>& files, std::uint64_t total_files = 0) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const StoredFile& file : files) {
      names.push_back(file.filename ? *file.filename : std::filesystem::path(file.path).filename().string());
    }
    std::vector<db::ScanFileRow> rows;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const StoredFile& file = files[i];
      db::ScanFileRow row;
      row.filename = names[i];
      row.path = file.path;
      row.extension = file.extension;
      row.size_bytes = file.size_bytes;
      row.media_type = file.media_type;
      row.is_corrupt = file.corrupt;
      if (file.content_tag) row.content_tag = *file.content_tag;
      rows.push_back(row);
    }
    store_scan(drive_name, scan_id, rows, total_files);
  }

  // Runs SQL on a drive's database, to plant rows the scanner never writes.
  static void exec_on(const std::string& drive_name, const std::string& sql) {
    Result<db::Connection> database = db::open_profile_db(drive_name);
    ASSERT_OK(database);
    exec(*database, sql);
  }

  // Points the media_files table of the drive's database at a page of
  // another kind, so that reading a file row fails ("database disk image is
  // malformed") while the scans rows and the schema stay readable.
  static void break_file_rows(const std::string& drive_name) {
    exec_on(drive_name,
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET rootpage ="
            " (SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_scans_1')"
            " WHERE name = 'media_files';"
            "PRAGMA writable_schema = OFF;");
  }

  // Makes a file with these bytes under the test's drive folder; its path.
  std::string make_file(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = drive_ / relative;
    write_file(file, bytes);
    return file.string();
  }

  const std::filesystem::path drive_ = home_ / "drive";
};

// `size` bytes that differ from those of every other seed.
inline std::string random_bytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = 0x9e3779b97f4a7c15ULL * (seed + 1);
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state);
  }
  return bytes;
}

}  // namespace velmaris::dedup
