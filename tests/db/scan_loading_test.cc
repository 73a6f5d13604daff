/*
 * Tests reading one scan back from a drive's database: its summary row, its file rows in stored
 * order, a row cursor and a rowid fetcher, and the JSON shape of FileEntry. Scans are stored
 * through ComparisonTest's store helper. Some tests then edit rows with raw SQL to reach states no
 * scan writes. Checks compare compact JSON or the exact error text of a failed read.
 */
#include "db/scan_loading.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/codec.h"
#include "db/comparison_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class ScanLoadingTest : public ComparisonTest {};

// Counts not set in the row default to 0. db_path stays empty when loading through a connection,
// while list_profile_summaries fills it.
TEST_F(ScanLoadingTest, TheSummaryIsTheScansRowWithAnEmptyDatabasePath) {
  ScanRow counts;
  counts.total_files = 3;
  counts.total_size_bytes = 9000;
  counts.karaoke_count = 1;
  counts.corrupt_count = 2;
  counts.scan_duration_ms = 41;
  counts.scanned_at = "2025-01-02 03:04:05";
  store("KJ", "s1", "/media/dj/KJ", {}, counts);
  Result<Connection> db = open_profile_db("KJ");
  ASSERT_OK(db);

  Result<ScanProfile> scan = load_scan_summary(*db, "s1");
  ASSERT_OK(scan);
  EXPECT_EQ(json::write_compact(*scan),
            R"({"scan_id":"s1","drive_name":"KJ","drive_path":"/media/dj/KJ","total_files":3,"total_size_bytes":9000,)"
            R"("karaoke_count":1,"music_video_count":0,"audio_count":0,"visual_count":0,"other_count":0,)"
            R"("corrupt_count":2,"scan_duration_ms":41,"scanned_at":"2025-01-02 03:04:05","db_path":""})");
}

// Scans live in their own drive's database, so A's id is not found through B's connection.
TEST_F(ScanLoadingTest, AScanOfAnotherDatabaseIsNotFound) {
  store("A", "scan-of-a", "/media/dj/A", {});
  Result<Connection> b = open_profile_db("B");
  ASSERT_OK(b);
  EXPECT_ERR(load_scan_summary(*b, "scan-of-a"), "Scan not found: Query returned no rows");
}

// Two files named song.mp3 in different folders are both kept. s2's row is left out, and the
// is_corrupt flag set below does not appear in FileEntry's JSON.
TEST_F(ScanLoadingTest, FilesAreEveryRowOfTheScanInStoredOrder) {
  store("A", "s1", "/A",
        {{"/A/x/song.mp3", 5, "audio"}, {"/A/y/song.mp3", 0, "audio"}, {"/A/clip.mp4", 7, "music_video"}});
  store("A", "s2", "/A", {{"/A/other.mp3"}});
  Result<Connection> db = open_profile_db("A");
  ASSERT_OK(db);
  ASSERT_OK(db->execute("UPDATE media_files SET is_corrupt = 1 WHERE size_bytes = 0"));

  Result<std::vector<FileEntry>> files = load_scan_files(*db, "s1");
  ASSERT_OK(files);
  EXPECT_EQ(
      json::write_compact(*files),
      R"([{"filename":"song.mp3","extension":"mp3","size_bytes":5,"media_type":"audio","path":"/A/x/song.mp3"},)"
      R"({"filename":"song.mp3","extension":"mp3","size_bytes":0,"media_type":"audio","path":"/A/y/song.mp3"},)"
      R"({"filename":"clip.mp4","extension":"mp4","size_bytes":7,"media_type":"music_video","path":"/A/clip.mp4"}])");
  // An unknown scan id gives an empty list, not an error.
  Result<std::vector<FileEntry>> none = load_scan_files(*db, "no such scan");
  ASSERT_OK(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(ScanLoadingTest, ScansLargeAndSmallReadOnlyTheirOwnRowsInStoredOrder) {
  // "big" holds most of the table's files by its counts (the table is walked),
  // "small" does not (its rows are found through the index); their rows are
  // interleaved.
  ScanRow big;
  big.total_files = 3;
  ScanRow small;
  small.total_files = 2;
  // No file rows are stored here; only the hand-set totals, 3 against 2, decide which scan holds
  // most of the table.
  store("A", "big", "/A", {}, big);
  store("A", "small", "/A", {}, small);
  Result<Connection> db = open_profile_db("A");
  ASSERT_OK(db);
  int id = 0;
  // Ids 0 to 4 alternate between scans, so big gets files 0, 2 and 4 and small gets 1 and 3. Each
  // file's name and size equal its id.
  for (const char* scan : {"big", "small", "big", "small", "big"}) {
    ASSERT_OK(
        db->execute(fmt::format("INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, "
                                "media_type) VALUES ('f{0}', '{1}', '{0}.mp3', '/A/{0}.mp3', 'mp3', {0}, 'audio')",
                                id++, scan)));
  }
  const auto paths = [&](const char* scan) {
    std::vector<std::string> list;
    Result<std::vector<FileEntry>> files = load_scan_files(*db, scan);
    EXPECT_TRUE(files.has_value());
    if (files) {
      for (const FileEntry& file : *files) list.push_back(file.path);
    }
    return list;
  };
  EXPECT_EQ(paths("big"), (std::vector<std::string>{"/A/0.mp3", "/A/2.mp3", "/A/4.mp3"}));
  EXPECT_EQ(paths("small"), (std::vector<std::string>{"/A/1.mp3", "/A/3.mp3"}));
}

TEST_F(ScanLoadingTest, ARowThatDoesNotReadFailsTheWholeList) {
  store("A", "s1", "/A", {{"/A/a.mp3"}, {"/A/b.mp3"}});
  Result<Connection> db = open_profile_db("A");
  ASSERT_OK(db);
  // A size that is text, as no scan writes it.
  ASSERT_OK(db->execute("UPDATE media_files SET size_bytes = 'big' WHERE filename = 'b.mp3'"));
  // One bad row fails the whole load. Index 2 is size_bytes in the order the columns are read.
  EXPECT_ERR(load_scan_files(*db, "s1"), "Row error: Invalid column type Text at index: 2, name: size_bytes");
}

TEST_F(ScanLoadingTest, AMissingTableIsAQueryError) {
  Connection db = open_file(home_ / "plain.db");
  // A file without the schema gives different error prefixes: a query error for the files, and
  // "Scan not found" for the summary.
  EXPECT_ERR(load_scan_files(db, "s1"), "Query error: no such table: media_files");
  EXPECT_ERR(load_scan_summary(db, "s1"), "Scan not found: no such table: scans");
}

TEST_F(ScanLoadingTest, AFetchedRowIsTheSameEntryAndOnlyOfItsScan) {
  store("A", "s1", "/A", {{"/A/a.mp3", 3}});
  store("A", "s2", "/A", {{"/A/b.mp3", 4}});
  Result<Connection> db = open_profile_db("A");
  ASSERT_OK(db);
  std::vector<std::int64_t> rowids;
  {
    // Only the rowid of s2's first row is kept; the cursor's block ends before the fetchers are
    // opened.
    Result<ScanFileCursor> cursor = ScanFileCursor::open(*db, "s2");
    ASSERT_OK(cursor);
    Result<std::optional<FileEntryView>> row = cursor->next();
    ASSERT_OK(row);
    ASSERT_TRUE(row->has_value());
    rowids.push_back((*row)->rowid);
  }
  Result<ScanFileFetcher> s2 = ScanFileFetcher::open(*db, "s2");
  ASSERT_OK(s2);
  Result<std::optional<FileEntry>> b = s2->fetch(rowids[0]);
  ASSERT_OK(b);
  ASSERT_TRUE(b->has_value());
  EXPECT_EQ((*b)->path, "/A/b.mp3");
  Result<ScanFileFetcher> s1 = ScanFileFetcher::open(*db, "s1");
  ASSERT_OK(s1);
  // The fetcher is tied to its scan, so another scan's rowid gives an empty optional rather than
  // an error.
  Result<std::optional<FileEntry>> elsewhere = s1->fetch(rowids[0]);
  ASSERT_OK(elsewhere);
  EXPECT_FALSE(elsewhere->has_value());
}

TEST(FileEntryJsonTest, EveryFieldIsRequiredAndUndeclaredKeysAreIgnored) {
  // The undeclared key artist is skipped. Below, a missing path and a negative size are rejected,
  // because size_bytes must be an unsigned 64-bit value.
  Result<FileEntry> extra = json::read_text<FileEntry>(
      R"({"filename":"a.mp3","extension":"mp3","size_bytes":1,"media_type":"audio","path":"/a.mp3","artist":"x"})");
  ASSERT_OK(extra);
  EXPECT_EQ(extra->path, "/a.mp3");
  EXPECT_ERR(
      json::read_text<FileEntry>(R"({"filename":"a.mp3","extension":"mp3","size_bytes":1,"media_type":"audio"})"),
      "missing field `path`");
  EXPECT_ERR(
      json::read_text<FileEntry>(R"({"filename":"a","extension":"","size_bytes":-1,"media_type":"audio","path":"/a"})"),
      "invalid value: integer `-1`, expected u64");
}

}  // namespace
}  // namespace velmaris::db
