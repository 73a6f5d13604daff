#pragma once

// A fresh HOME per test, so each test sees an empty profiles folder, and
// small helpers to store scans and read rows back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "db/sqlite_connection.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::db {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    if (home != nullptr) saved_home_ = home;
    ::setenv("HOME", home_.c_str(), 1);
  }

  void TearDown() override {
    if (saved_home_) {
      ::setenv("HOME", saved_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  std::filesystem::path profiles() const { return home_ / ".velmaris" / "profiles"; }

  // Opens a database file directly, for checks and for setting up states.
  static Connection open_file(const std::filesystem::path& path) {
    Result<Connection> db = Connection::open(path);
    EXPECT_TRUE(db.has_value()) << db.error();
    return std::move(*db);
  }

  static void write_file(const std::filesystem::path& path, const std::string& bytes) {
    testing::write_test_file(path, bytes);
  }

  // Bytes that are not an SQLite database, long enough for a header.
  static constexpr const char* kNotADatabase =
      "these bytes are plain text and not a database, long enough to hold a database header";

  // The schema as databases made before the content_tag column hold it;
  // `extra_media_columns` (", a, b") widens media_files.
  static std::string schema_before_content_tag(const std::string& extra_media_columns = "") {
    return "CREATE TABLE scans (id TEXT PRIMARY KEY, drive_name TEXT NOT NULL, drive_path TEXT NOT NULL,"
           " total_files INTEGER NOT NULL, total_size_bytes INTEGER NOT NULL, karaoke_count INTEGER NOT NULL,"
           " music_video_count INTEGER NOT NULL, audio_count INTEGER NOT NULL, visual_count INTEGER NOT NULL,"
           " other_count INTEGER NOT NULL, corrupt_count INTEGER NOT NULL, scan_duration_ms INTEGER NOT NULL,"
           " scanned_at TEXT NOT NULL DEFAULT (datetime('now')));"
           "CREATE TABLE media_files (id TEXT PRIMARY KEY, scan_id TEXT NOT NULL, filename TEXT NOT NULL,"
           " path TEXT NOT NULL, extension TEXT NOT NULL, size_bytes INTEGER NOT NULL, media_type TEXT NOT NULL,"
           " artist TEXT, title TEXT, brand TEXT, is_corrupt INTEGER NOT NULL DEFAULT 0" +
           extra_media_columns + ", FOREIGN KEY (scan_id) REFERENCES scans(id));";
  }

  static void exec(Connection& db, const std::string& sql) {
    Status done = db.execute_batch(sql);
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error();
  }

  // Stores one scan of `drive_name` with `files`, through the writer.
  static void store_scan(const std::string& drive_name, const std::string& scan_id,
                         const std::vector<ScanFileRow>& files = {}, std::uint64_t total_files = 0) {
    Result<Connection> db = open_profile_db(drive_name);
    ASSERT_OK(db);
    Result<ScanWriter> writer = ScanWriter::begin(*db, scan_id);
    ASSERT_OK(writer);
    for (const ScanFileRow& file : files) ASSERT_OK(writer->add_file(file));
    ScanRow row;
    row.drive_name = drive_name;
    row.drive_path = "/media/" + drive_name;
    row.total_files = total_files;
    ASSERT_OK(writer->commit(row));
  }

  // Sets a scan's scanned_at, to build orders and ties.
  static void set_scanned_at(const std::string& drive_name, const std::string& scan_id, const std::string& time) {
    Result<Connection> db = open_profile_db(drive_name);
    ASSERT_OK(db);
    Result<Statement> update = db->prepare("UPDATE scans SET scanned_at = ?1 WHERE id = ?2");
    ASSERT_OK(update);
    ASSERT_OK(update->bind_text(1, time));
    ASSERT_OK(update->bind_text(2, scan_id));
    ASSERT_OK(update->run());
  }

  static std::int64_t count_rows(Connection& db, const std::string& sql) {
    Result<Statement> query = db.prepare(sql);
    EXPECT_TRUE(query.has_value()) << query.error();
    if (!query) return -1;
    EXPECT_OK(query->step_to_row());
    Result<std::int64_t> count = query->int64(0);
    EXPECT_TRUE(count.has_value());
    return count ? *count : -1;
  }

  testing::TempFolder home_folder_;
  const std::filesystem::path home_ = home_folder_.path();
  std::optional<std::string> saved_home_;
};

}  // namespace velmaris::db
