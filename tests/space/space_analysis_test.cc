/*
 * Tests analyze_drive_space, which totals one scan's files on a drive by media type, extension and
 * top-level folder and lists the largest files, and top_level_key, which picks a file's folder key
 * from its path and the drive path. Rows are stored through the fixture's store_scan or, for
 * unusual data, inserted straight into the profile database with foreign keys off. The cases pin
 * ordering by bytes, the caps on the extension and file lists, percentages of the total, zero and
 * unknown scans, and how unreadable rows count in totals and lists.
 */
#include "space/space_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/profile_test_fixture.h"

namespace velmaris::space {
namespace {

using db::ScanFileRow;

class SpaceAnalysisTest : public db::ProfileTest {};

std::vector<std::string> names_of(const std::vector<SpaceEntry>& entries) {
  std::vector<std::string> names;
  for (const SpaceEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// The key is the first non-empty piece after the drive path, or "(root)" when the file sits
// directly in it or nothing remains. With an empty drive path, or one that is not a prefix, it is
// the first piece of the whole path. The drive path is stripped as plain text, so /media/DJ2/Pop
// under /media/DJ yields "2".
TEST(TopLevelKeyTest, NamesTheDrivesTopLevelFolderOrRoot) {
  struct Case {
    const char* path;
    const char* drive_path;
    const char* key;
  };
  const Case cases[] = {
      {"/media/DJ/Karaoke/Pop/a.zip", "/media/DJ", "Karaoke"},
      {"/media/DJ/Music Videos/b.mp4", "/media/DJ", "Music Videos"},
      {"/media/DJ//Karaoke/a.zip", "/media/DJ", "Karaoke"},
      {"/media/DJ/a.mp3", "/media/DJ", "(root)"},    // directly in the drive folder
      {"/media/DJ/a.mp3", "/media/DJ/", "(root)"},   // the same with a slash
      {"/media/DJ/", "/media/DJ", "(root)"},         // no piece at all
      {"/media/DJ/Karaoke/a.zip", "", "media"},      // no drive path: the full path's first piece
      {"/other/place/a.zip", "/media/DJ", "other"},  // not under the drive path
      {"/media/DJ2/Pop/a.zip", "/media/DJ", "2"},    // a plain text prefix
      {"Karaoke/a.zip", "", "Karaoke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " under " + c.drive_path);
    EXPECT_EQ(top_level_key(c.path, c.drive_path), c.key);
  }
}

TEST_F(SpaceAnalysisTest, SplitsTheScanByTypeExtensionFolderAndLargestFiles) {
  store_scan("DJ", "s1",
             {
                 ScanFileRow{.filename = "a.zip",
                             .path = "/media/DJ/Karaoke/Pop/a.zip",
                             .extension = "zip",
                             .size_bytes = 110,
                             .media_type = "karaoke"},
                 ScanFileRow{.filename = "b.cdg",
                             .path = "/media/DJ/Karaoke/b.cdg",
                             .extension = "cdg",
                             .size_bytes = 50,
                             .media_type = "karaoke"},
                 ScanFileRow{.filename = "c.mp4",
                             .path = "/media/DJ/Music Videos/Pop/c.mp4",
                             .extension = "mp4",
                             .size_bytes = 140,
                             .media_type = "karaoke",
                             .is_corrupt = true},
                 ScanFileRow{.filename = "d.mp3",
                             .path = "/media/DJ/d.mp3",
                             .extension = "mp3",
                             .size_bytes = 100,
                             .media_type = "audio"},
             });
  // A second scan of the same drive; its 999-byte file must appear in no total, so only scan s1 is
  // read.
  store_scan("DJ", "other",
             {ScanFileRow{.filename = "x.mp3",
                          .path = "/media/DJ/X/x.mp3",
                          .extension = "mp3",
                          .size_bytes = 999,
                          .media_type = "audio"}});

  Result<SpaceAnalysis> analysis = analyze_drive_space("s1", "DJ");
  ASSERT_OK(analysis);
  EXPECT_EQ(analysis->drive_name, "DJ");
  // 400 is 110 + 50 + 140 + 100; the corrupt c.mp4 still counts here and in every list.
  EXPECT_EQ(analysis->total_size_bytes, 400u);
  // Entries are name, bytes, file count and percent, sorted by bytes: karaoke holds 110 + 50 + 140
  // = 300 of 400, so 75%.
  EXPECT_EQ(analysis->by_type, (std::vector<SpaceEntry>{{"karaoke", 300, 3, 75.0}, {"audio", 100, 1, 25.0}}));
  // 27.500000000000004 is what 110.0 / 400 * 100 gives in doubles, and it is compared exactly.
  EXPECT_EQ(
      analysis->by_extension,
      (std::vector<SpaceEntry>{
          {"mp4", 140, 1, 35.0}, {"zip", 110, 1, 27.500000000000004}, {"mp3", 100, 1, 25.0}, {"cdg", 50, 1, 12.5}}));
  std::vector<std::string> largest;
  for (const LargeFile& file : analysis->largest_files) largest.push_back(file.filename);
  EXPECT_EQ(largest, (std::vector<std::string>{"c.mp4", "a.zip", "d.mp3", "b.cdg"}));
  EXPECT_EQ(analysis->largest_files[0], (LargeFile{"c.mp4", "/media/DJ/Music Videos/Pop/c.mp4", 140, "karaoke"}));
  // Keys are the pieces after /media/DJ: Karaoke gathers a.zip from Karaoke/Pop and b.cdg for 160
  // bytes, and d.mp3 directly in the folder is "(root)".
  EXPECT_EQ(
      analysis->by_folder,
      (std::vector<SpaceEntry>{{"Karaoke", 160, 2, 40.0}, {"Music Videos", 140, 1, 35.0}, {"(root)", 100, 1, 25.0}}));
}

TEST_F(SpaceAnalysisTest, CapsExtensionsAndFilesButCountsEverything) {
  // 40 files of distinct sizes over 30 extensions: e0 .. e9 hold two files each.
  std::vector<std::string> names, paths, extensions;
  for (int i = 0; i < 40; ++i) {
    names.push_back("f" + std::to_string(i));
    extensions.push_back("e" + std::to_string(i % 30));
    paths.push_back("/media/DJ/Folder" + std::to_string(i % 3) + "/" + names.back());
  }
  std::vector<ScanFileRow> rows;
  std::uint64_t total = 0;
  for (int i = 0; i < 40; ++i) {
    rows.push_back(ScanFileRow{.filename = names[i],
                               .path = paths[i],
                               .extension = extensions[i],
                               .size_bytes = static_cast<std::uint64_t>(i + 1),
                               .media_type = "other"});
    total += i + 1;
  }
  store_scan("DJ", "s1", rows);

  Result<SpaceAnalysis> analysis = analyze_drive_space("s1", "DJ");
  ASSERT_OK(analysis);
  // The total, 1 + 2 + ... + 40 = 820, covers all 40 files though the lists below are cut.
  EXPECT_EQ(analysis->total_size_bytes, total);
  // Only the 20 extensions with the most bytes are kept.
  ASSERT_EQ(analysis->by_extension.size(), 20u);
  // e9 holds the files of 10 and 40 bytes, the largest; e0 .. e9 hold two
  // files each (32 to 50 bytes), so the singles e20 (21 bytes) .. e29 follow.
  EXPECT_EQ(analysis->by_extension.front(), (SpaceEntry{"e9", 50, 2, 50.0 / total * 100}));
  EXPECT_EQ(analysis->by_extension.back().name, "e20");
  // Only 25 files are kept, sizes 40 down to 16.
  ASSERT_EQ(analysis->largest_files.size(), 25u);
  EXPECT_EQ(analysis->largest_files.front().size_bytes, 40u);
  EXPECT_EQ(analysis->largest_files.back().size_bytes, 16u);
  // Folders are not cut here: their file counts still add to all 40.
  std::uint64_t folder_files = 0;
  for (const SpaceEntry& entry : analysis->by_folder) folder_files += entry.file_count;
  EXPECT_EQ(folder_files, 40u);
  std::vector<std::string> folders = names_of(analysis->by_folder);
  // Only the set of keys is checked, so their order does not matter here.
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"Folder0", "Folder1", "Folder2"}));
}

TEST_F(SpaceAnalysisTest, ZeroTotalGivesZeroPercentages) {
  // No size is set, so both rows hold 0 bytes and the total is 0.
  store_scan(
      "DJ", "s1",
      {ScanFileRow{.filename = "a.mp3", .path = "/media/DJ/A/a.mp3", .extension = "mp3", .media_type = "audio"},
       ScanFileRow{.filename = "b.zip", .path = "/media/DJ/b.zip", .extension = "zip", .media_type = "karaoke"}});
  Result<SpaceAnalysis> analysis = analyze_drive_space("s1", "DJ");
  ASSERT_OK(analysis);
  EXPECT_EQ(analysis->total_size_bytes, 0u);
  ASSERT_EQ(analysis->by_type.size(), 2u);
  ASSERT_EQ(analysis->by_folder.size(), 2u);
  for (const auto* list : {&analysis->by_type, &analysis->by_extension, &analysis->by_folder}) {
    // Every percent must be 0.0 where bytes / total would be 0 / 0.
    for (const SpaceEntry& entry : *list) EXPECT_EQ(entry.percentage, 0.0) << entry.name;
  }
}

TEST_F(SpaceAnalysisTest, UnknownScanGivesEmptyAnalysis) {
  store_scan(
      "DJ", "s1",
      {ScanFileRow{
          .filename = "a.mp3", .path = "/media/DJ/a.mp3", .extension = "mp3", .size_bytes = 5, .media_type = "audio"}});
  // An unknown scan id succeeds with a zero total and every list empty.
  Result<SpaceAnalysis> analysis = analyze_drive_space("nope", "DJ");
  ASSERT_OK(analysis);
  EXPECT_EQ(analysis->total_size_bytes, 0u);
  EXPECT_TRUE(analysis->by_type.empty());
  EXPECT_TRUE(analysis->by_extension.empty());
  EXPECT_TRUE(analysis->largest_files.empty());
  EXPECT_TRUE(analysis->by_folder.empty());
}

TEST_F(SpaceAnalysisTest, RowsWithoutScanRowAndUnreadableRows) {
  ASSERT_OK(db::open_profile_db("DJ"));
  db::Connection database = open_file(profiles() / "DJ.db");
  // Rows written straight into the database: a scan id with no scans row,
  // and a path that is not text.
  exec(database,
       "PRAGMA foreign_keys = OFF;"
       "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type) VALUES"
       " ('1', 'ghost', 'a.zip', '/media/DJ/Karaoke/a.zip', 'zip', 30, 'karaoke'),"
       " ('2', 'ghost', 'b.mp3', '/mnt/Other/b.mp3', 'mp3', 10, 'audio'),"
       " ('3', 'ghost', 'c.mp3', X'2F632E6D7033', 'mp3', 60, 'audio');");

  Result<SpaceAnalysis> analysis = analyze_drive_space("ghost", "DJ");
  ASSERT_OK(analysis);
  // 100 is 30 + 10 + 60: the row whose path cannot be read still adds its 60 bytes.
  EXPECT_EQ(analysis->total_size_bytes, 100u);
  // Without a drive path the keys are the first pieces of the full paths; the
  // row whose path cannot be read is left out of the lists, not the totals.
  EXPECT_EQ(analysis->by_folder, (std::vector<SpaceEntry>{{"media", 30, 1, 30.0}, {"mnt", 10, 1, 10.0}}));
  // by_type still holds that row: audio's 70 bytes are its 60 plus b.mp3's 10, while by_folder
  // above sums to 40 of 100.
  EXPECT_EQ(analysis->by_type, (std::vector<SpaceEntry>{{"audio", 70, 2, 70.0}, {"karaoke", 30, 1, 30.0}}));
  // Only a.zip and b.mp3 are listed; the row with the unreadable path is not.
  EXPECT_EQ(analysis->largest_files.size(), 2u);
}

TEST_F(SpaceAnalysisTest, TotalThatCannotBeReadIsAQueryError) {
  ASSERT_OK(db::open_profile_db("DJ"));
  db::Connection database = open_file(profiles() / "DJ.db");
  // The single row's size of -30 is expected to make the whole call fail with a query error.
  exec(database,
       "PRAGMA foreign_keys = OFF;"
       "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type) VALUES"
       " ('1', 's', 'a.zip', '/a.zip', 'zip', -30, 'karaoke');");
  Result<SpaceAnalysis> analysis = analyze_drive_space("s", "DJ");
  ASSERT_FALSE(analysis.has_value());
  EXPECT_TRUE(analysis.error().starts_with("Query error: ")) << analysis.error();
}

}  // namespace
}  // namespace velmaris::space
