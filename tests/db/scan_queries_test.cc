/*
 * Tests the per-drive profile queries (list_scans, load_profile, delete_scan,
 * list_profile_summaries and get_db_stats) against drive databases that the ProfileTest fixture
 * fills through store_scan. Each test seeds one or more scans under profiles() and calls a query.
 * It then checks the Result, either the value or the exact error text. Row counts are read back
 * through a separate connection opened on the drive's file.
 */
#include "db/scan_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/profile_listing.h"
#include "profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class ScanQueriesTest : public ProfileTest {
 protected:
  // Builds a minimal file row whose filename and path are the same text and whose media type is
  // audio; every other field keeps its default.
  static ScanFileRow file(std::string_view path) {
    ScanFileRow row;
    row.filename = path;
    row.path = path;
    row.media_type = "audio";
    return row;
  }

  // Collects the ids in list order, so one comparison checks the whole ordering.
  static std::vector<std::string> scan_ids(const std::vector<ScanListEntry>& scans) {
    std::vector<std::string> ids;
    for (const ScanListEntry& scan : scans) ids.push_back(scan.id);
    return ids;
  }

  // Opens its own connection on the drive's file, so the count sees what the queries left
  // committed on disk.
  std::int64_t rows_of(const std::string& drive_file, const std::string& sql) {
    Connection db = open_file(profiles() / drive_file);
    return count_rows(db, sql);
  }
};

// The last argument to store_scan is the file count read back as total_files: "second" was stored
// with 20. "first" and "second" share a timestamp, and "second", stored later, must come before
// "first". "oldest" was stored last but carries the earliest time, so it comes last.
TEST_F(ScanQueriesTest, ListScansNewestFirstWithTiesToTheLaterRow) {
  store_scan("DJ", "first", {}, 10);
  store_scan("DJ", "second", {}, 20);
  store_scan("DJ", "oldest", {}, 30);
  set_scanned_at("DJ", "first", "2024-05-01 10:00:00");
  set_scanned_at("DJ", "second", "2024-05-01 10:00:00");
  set_scanned_at("DJ", "oldest", "2023-01-01 00:00:00");

  Result<std::vector<ScanListEntry>> scans = list_scans("DJ");
  ASSERT_OK(scans);
  EXPECT_EQ(scan_ids(*scans), (std::vector<std::string>{"second", "first", "oldest"}));
  const ScanListEntry& newest = (*scans)[0];
  EXPECT_EQ(newest.drive_name, "DJ");
  EXPECT_EQ(newest.drive_path, "/media/DJ");
  EXPECT_EQ(newest.total_files, 20u);
  EXPECT_EQ(newest.total_size_bytes, 0u);
  EXPECT_EQ(newest.scanned_at, "2024-05-01 10:00:00");
}

// The drive "Brand New" is reported as "Brand_New", with its space turned into an underscore.
// Listing scans of a drive never scanned leaves a database for it with zero scans, and the
// summaries leave such a drive out.
TEST_F(ScanQueriesTest, ADriveNeverScannedGetsAnEmptyDatabase) {
  Result<std::vector<ScanListEntry>> scans = list_scans("Brand New");
  ASSERT_OK(scans);
  EXPECT_TRUE(scans->empty());

  std::vector<DbStatsEntry> stats = get_db_stats();
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].drive_name, "Brand_New");
  EXPECT_EQ(stats[0].scan_count, 0u);
  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  EXPECT_TRUE(profiles->empty());
}

// Each pass stores the scan "bad" and corrupts one column. It expects list_scans to fail with a
// "Row error: " prefix and load_profile to fail with "Profile not found: " followed by the
// getter's own error. The summaries must skip the drive rather than fail.
TEST_F(ScanQueriesTest, ARowThatBreaksTheReadingRulesFailsListAndLoad) {
  // A scans table without NOT NULL, as another writer might have left it;
  // open_profile_db keeps an existing table as it is.
  std::filesystem::create_directories(profiles());
  {
    Connection db = open_file(profiles() / "Bad.db");
    exec(db,
         "CREATE TABLE scans (id TEXT PRIMARY KEY, drive_name, drive_path, total_files, "
         "total_size_bytes,"
         " karaoke_count, music_video_count, audio_count, visual_count, other_count, corrupt_count,"
         " scan_duration_ms, scanned_at TEXT DEFAULT (datetime('now')))");
  }
  // Each entry is a SET clause for the stored row. NULL, a negative count, a text '12', a real 1.5
  // and a text that the strict getters refuse each break one rule of reading.
  const char* breakages[] = {
      "total_files = NULL",
      "total_files = -1",
      "total_files = '12'",
      "total_size_bytes = 1.5",
      "drive_path = CAST(x'ff' AS TEXT)",
      "scanned_at = NULL",
  };
  for (const char* breakage : breakages) {
    SCOPED_TRACE(breakage);
    ASSERT_NO_FATAL_FAILURE(store_scan("Bad", "bad", {}, 1));
    {
      Connection db = open_file(profiles() / "Bad.db");
      exec(db, std::string("UPDATE scans SET ") + breakage + " WHERE id = 'bad'");
    }
    Result<std::vector<ScanListEntry>> scans = list_scans("Bad");
    ASSERT_FALSE(scans.has_value());
    EXPECT_TRUE(scans.error().starts_with("Row error: ")) << scans.error();
    Result<ScanProfile> profile = load_profile("bad", "Bad");
    ASSERT_FALSE(profile.has_value());
    EXPECT_TRUE(profile.error().starts_with("Profile not found: Invalid") ||
                profile.error().starts_with("Profile not found: Integer"))
        << profile.error();
    Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
    ASSERT_OK(profiles);
    EXPECT_TRUE(profiles->empty());
    // Deleting the row lets the next pass store the same id "bad" afresh.
    ASSERT_OK(delete_scan("bad", "Bad"));
  }
  EXPECT_ERR(load_profile("bad", "Bad"), "Profile not found: Query returned no rows");
}

// Of the two scans on the drive, only "wanted" is read, and a single loaded profile carries an
// empty db_path.
TEST_F(ScanQueriesTest, LoadProfileReadsOneScanWithoutItsPath) {
  store_scan("DJ", "wanted", {}, 7);
  store_scan("DJ", "other", {}, 8);
  Result<ScanProfile> profile = load_profile("wanted", "DJ");
  ASSERT_OK(profile);
  EXPECT_EQ(profile->scan_id, "wanted");
  EXPECT_EQ(profile->drive_name, "DJ");
  EXPECT_EQ(profile->total_files, 7u);
  EXPECT_FALSE(profile->scanned_at.empty());
  EXPECT_EQ(profile->db_path, "");

  EXPECT_ERR(load_profile("missing", "DJ"), "Profile not found: Query returned no rows");
  // The scan id is a value, never SQL.
  EXPECT_ERR(load_profile("x' OR '1'='1", "DJ"), "Profile not found: Query returned no rows");
}

// Two scans share the drive: deleting "gone" must take its two file rows and leave the one file
// row of "kept".
TEST_F(ScanQueriesTest, DeleteScanRemovesTheScanAndOnlyItsFiles) {
  store_scan("DJ", "gone", {file("/a"), file("/b")}, 2);
  store_scan("DJ", "kept", {file("/c")}, 1);
  Result<std::string> reply = delete_scan("gone", "DJ");
  ASSERT_OK(reply);
  EXPECT_EQ(*reply, "Deleted scan gone from DJ");
  EXPECT_EQ(rows_of("DJ.db", "SELECT COUNT(*) FROM scans"), 1);
  EXPECT_EQ(rows_of("DJ.db", "SELECT COUNT(*) FROM media_files WHERE scan_id = 'kept'"), 1);
  EXPECT_EQ(rows_of("DJ.db", "SELECT COUNT(*) FROM media_files"), 1);

  // An unknown id changes nothing and is not an error; the names come back
  // as they were passed.
  Result<std::string> unknown = delete_scan("no such scan", "D J");
  ASSERT_OK(unknown);
  EXPECT_EQ(*unknown, "Deleted scan no such scan from D J");
  // "D J" names a different drive from "DJ", so the DJ file still holds its one scan.
  EXPECT_EQ(rows_of("DJ.db", "SELECT COUNT(*) FROM scans"), 1);
}

TEST_F(ScanQueriesTest, DeletingTheOnlyScanKeepsTheFileButDropsTheDriveFromTheListing) {
  store_scan("Solo", "only", {file("/a")}, 1);
  ASSERT_OK(delete_scan("only", "Solo"));
  EXPECT_TRUE(std::filesystem::exists(profiles() / "Solo.db"));
  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  EXPECT_TRUE(profiles->empty());
}

// The trigger aborts the scan delete, which runs after the file rows are deleted, since the error
// names the scan. Both file rows are still there afterwards, so the two deletes are undone
// together.
TEST_F(ScanQueriesTest, AFailedDeleteLeavesTheScanAndItsFiles) {
  store_scan("DJ", "s1", {file("/a"), file("/b")}, 2);
  {
    Connection db = open_file(profiles() / "DJ.db");
    exec(db,
         "CREATE TRIGGER keep_scan BEFORE DELETE ON scans BEGIN SELECT RAISE(ABORT, 'scan is "
         "pinned'); END;");
  }
  EXPECT_ERR(delete_scan("s1", "DJ"), "Failed to delete scan: scan is pinned");
  EXPECT_EQ(rows_of("DJ.db", "SELECT COUNT(*) FROM scans"), 1);
  EXPECT_EQ(rows_of("DJ.db", "SELECT COUNT(*) FROM media_files"), 2) << "the file rows are back";

  {
    // This time the file delete is the step refused, and its error carries the "Failed to delete
    // files" prefix instead.
    Connection db = open_file(profiles() / "DJ.db");
    exec(db,
         "DROP TRIGGER keep_scan; CREATE TRIGGER keep_files BEFORE DELETE ON media_files"
         " BEGIN SELECT RAISE(ABORT, 'files are pinned'); END;");
  }
  EXPECT_ERR(delete_scan("s1", "DJ"), "Failed to delete files: files are pinned");
  EXPECT_EQ(rows_of("DJ.db", "SELECT COUNT(*) FROM media_files"), 2);
}

// A drive file that is not a database fails at open, and all three queries return that open error
// text unchanged.
TEST_F(ScanQueriesTest, EveryQueryPassesOnTheOpenErrorUnchanged) {
  write_file(profiles() / "Text.db", kNotADatabase);
  const std::string error = "Failed to initialize schema: file is not a database";
  EXPECT_ERR(list_scans("Text"), error);
  EXPECT_ERR(load_profile("s", "Text"), error);
  EXPECT_ERR(delete_scan("s", "Text"), error);
}

}  // namespace
}  // namespace velmaris::db
