/*
 * Tests compare_multi_drives, which reads one stored scan per drive from that drive's profile
 * database and sums up how the drives' file names overlap. The fixture's store() writes a scan
 * with its files and an optional count row, and inputs() names the scans to compare. The expected
 * JSON pins the order and rounding of every field: drive totals, names on all drives, each pair's
 * match, names only one drive has, names each drive lacks by source drive, and a media type count
 * matrix.
 */
#include "db/multi_drive_comparison.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json/codec.h"
#include "db/comparison_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class CompareMultiDrivesTest : public ComparisonTest {
 protected:
  // Pairs each drive name with the scan id '<name>-scan' under which the tests store its scan.
  static std::vector<DriveInput> inputs(std::initializer_list<const char*> drives) {
    std::vector<DriveInput> list;
    for (const char* drive : drives) list.push_back(DriveInput{std::string(drive) + "-scan", drive});
    return list;
  }
  static std::vector<std::string> names(const std::vector<FileEntry>& files) {
    std::vector<std::string> list;
    for (const FileEntry& file : files) list.push_back(file.path);
    return list;
  }
};

TEST_F(CompareMultiDrivesTest, FewerThanTwoDrivesOpenNoDatabase) {
  EXPECT_ERR(compare_multi_drives({}), "Need at least 2 drives to compare");
  EXPECT_ERR(compare_multi_drives(inputs({"Only"})), "Need at least 2 drives to compare");
  // No profile database is created, so the drive count is checked before any database is opened.
  EXPECT_FALSE(std::filesystem::exists(profiles() / "Only.db"));
}

TEST_F(CompareMultiDrivesTest, ThreeDrivesInFull) {
  ScanRow a_counts;
  a_counts.total_files = 3;
  a_counts.total_size_bytes = 30;
  a_counts.karaoke_count = 2;
  a_counts.corrupt_count = 1;
  ScanRow b_counts;
  b_counts.total_files = 3;
  b_counts.karaoke_count = 2;
  // Files match by exact filename: A's song.mp3 (stored twice) and B's Song.mp3 are different
  // names, giving four names in all: song.mp3, common.mp3, Song.mp3 and shared.mp3.
  store("A", "A-scan", "/A", {{"/A/x/song.mp3", 1}, {"/A/common.mp3"}, {"/A/y/song.mp3", 2}}, a_counts);
  store("B", "B-scan", "/B", {{"/B/common.mp3"}, {"/B/Song.mp3"}, {"/B/shared.mp3"}}, b_counts);
  // C stores two files but no counts, and its totals read 0, so drive totals and the type matrix
  // come from the scan row, not from counting files.
  store("C", "C-scan", "/C", {{"/C/shared.mp3"}, {"/C/common.mp3"}});

  Result<MultiDriveComparison> result = compare_multi_drives(inputs({"A", "B", "C"}));
  ASSERT_OK(result);
  const auto entry = [](const char* path, int size = 0) {
    const std::string text(path);
    return fmt::format(R"({{"filename":"{}","extension":"mp3","size_bytes":{},"media_type":"audio","path":"{}"}})",
                       text.substr(text.rfind('/') + 1), size, text);
  };
  // Worked numbers: only common.mp3 is on all drives, 1 of 4 = 25.0; a pair's percentage is shared
  // names over the pair's combined names, A-C 1 of 3 = 33.33, B-C 2 of 3 = 66.67. unique_count
  // counts names while files lists every entry, so A has 1 name and 2 files; missing_count adds
  // the per-source counts, so A lacks 2 from B and 1 from C, total 3, though shared.mp3 is in
  // both.
  EXPECT_EQ(
      json::write_compact(*result),
      R"({"drives":[{"drive_name":"A","scan_id":"A-scan","total_files":3,"total_bytes":30},)"
      R"({"drive_name":"B","scan_id":"B-scan","total_files":3,"total_bytes":0},)"
      R"({"drive_name":"C","scan_id":"C-scan","total_files":0,"total_bytes":0}],)"
      R"("total_unique_files":4,"files_on_all_drives":1,"files_on_all_percentage":25.0,"pairwise":[)"
      R"({"drive_a":"A","drive_b":"B","matching_files":1,"match_percentage":25.0},)"
      R"({"drive_a":"A","drive_b":"C","matching_files":1,"match_percentage":33.33},)"
      R"({"drive_a":"B","drive_b":"C","matching_files":2,"match_percentage":66.67}],)"
      R"("per_drive_unique":[)"
      R"({"drive_name":"A","unique_count":1,"files":[)" +
          entry("/A/x/song.mp3", 1) + "," + entry("/A/y/song.mp3", 2) +
          R"(]},{"drive_name":"B","unique_count":1,"files":[)" + entry("/B/Song.mp3") +
          R"(]},{"drive_name":"C","unique_count":0,"files":[]}],)"
          R"("per_drive_missing":[)"
          R"({"drive_name":"A","missing_count":3,"missing_from":[)"
          R"({"source_drive":"B","files":[)" +
          entry("/B/Song.mp3") + "," + entry("/B/shared.mp3") + R"(],"count":2},{"source_drive":"C","files":[)" +
          entry("/C/shared.mp3") +
          R"(],"count":1}]},)"
          R"({"drive_name":"B","missing_count":1,"missing_from":[{"source_drive":"A","files":[)" +
          entry("/A/x/song.mp3", 1) + "," + entry("/A/y/song.mp3", 2) +
          R"(],"count":1}]},)"
          R"({"drive_name":"C","missing_count":2,"missing_from":[{"source_drive":"A","files":[)" +
          entry("/A/x/song.mp3", 1) + "," + entry("/A/y/song.mp3", 2) +
          R"(],"count":1},{"source_drive":"B","files":[)" + entry("/B/Song.mp3") +
          R"(],"count":1}]}],)"
          R"("type_matrix":[{"media_type":"Karaoke","counts":[2,2,0]},{"media_type":"Music Video","counts":[0,0,0]},)"
          R"({"media_type":"Audio","counts":[0,0,0]},{"media_type":"Visual","counts":[0,0,0]},)"
          R"({"media_type":"Other","counts":[0,0,0]},{"media_type":"Corrupt","counts":[1,0,0]}]})");
}

TEST_F(CompareMultiDrivesTest, TwoEmptyScans) {
  store("A", "A-scan", "/A", {});
  store("B", "B-scan", "/B", {});
  Result<MultiDriveComparison> result = compare_multi_drives(inputs({"A", "B"}));
  ASSERT_OK(result);
  // With no names on either side, a pair and the all-drives share both report 100.0 rather than
  // dividing by zero.
  EXPECT_EQ(json::write_compact(result->pairwise),
            R"([{"drive_a":"A","drive_b":"B","matching_files":0,"match_percentage":100.0}])");
  EXPECT_EQ(result->total_unique_files, 0u);
  EXPECT_EQ(result->files_on_all_percentage, 100.0);
  EXPECT_EQ(json::write_compact(result->per_drive_unique),
            R"([{"drive_name":"A","unique_count":0,"files":[]},{"drive_name":"B","unique_count":0,"files":[]}])");
  EXPECT_EQ(json::write_compact(result->per_drive_missing),
            R"([{"drive_name":"A","missing_count":0,"missing_from":[]},)"
            R"({"drive_name":"B","missing_count":0,"missing_from":[]}])");
}

TEST_F(CompareMultiDrivesTest, PercentagesRoundHalvesAwayFromZero) {
  struct Case {
    int a_only;
    int b_only;
    double on_all;
    double pair;
  };
  // One shared name: 1 of 16 is 6.25 % (one decimal: 6.3), 1 of 32 is 3.125 % (two decimals: 3.13).
  const Case cases[] = {{8, 7, 6.3, 6.25}, {16, 15, 3.1, 3.13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a_only);
    const std::string a = "A" + std::to_string(c.a_only);
    const std::string b = "B" + std::to_string(c.a_only);
    // Each drive has its own numbered names plus shared.mp3: 8 + 7 + 1 = 16 names in the first
    // case, 16 + 15 + 1 = 32 in the second.
    store(a, a + "-scan", "/A", joined(numbered("/A", "a", c.a_only), {{"/A/shared.mp3"}}));
    store(b, b + "-scan", "/B", joined(numbered("/B", "b", c.b_only), {{"/B/shared.mp3"}}));
    Result<MultiDriveComparison> result = compare_multi_drives(inputs({a.c_str(), b.c_str()}));
    ASSERT_OK(result);
    EXPECT_EQ(result->files_on_all_percentage, c.on_all);
    EXPECT_EQ(result->pairwise.at(0).match_percentage, c.pair);
  }
}

TEST_F(CompareMultiDrivesTest, ListsStopAt100InLoadOrderWhileCountsCoverEveryName) {
  store("A", "A-scan", "/A", numbered("/A", "a", 250));
  // B shares a0 to a9 with A and adds five names of its own, leaving 240 of A's names that B
  // lacks.
  store("B", "B-scan", "/B", joined(numbered("/B", "a", 10), numbered("/B", "b", 5)));
  Result<MultiDriveComparison> result = compare_multi_drives(inputs({"A", "B"}));
  ASSERT_OK(result);
  const DriveUnique& unique = result->per_drive_unique[0];
  EXPECT_EQ(unique.unique_count, 240u);
  ASSERT_EQ(unique.files.size(), 100u);
  EXPECT_EQ(unique.files.front().filename, "a10.mp3");
  // a10.mp3 first and a109.mp3 last show the 100 kept entries follow load order; sorted as text,
  // a100.mp3 would follow a10.mp3.
  EXPECT_EQ(unique.files.back().filename, "a109.mp3");
  const DriveMissing& b = result->per_drive_missing[1];
  EXPECT_EQ(b.missing_count, 240u);
  ASSERT_EQ(b.missing_from.size(), 1u);
  EXPECT_EQ(names(b.missing_from[0].files), names(unique.files));
  // A holds none of B's five own names, and lacks nothing else.
  EXPECT_EQ(result->per_drive_missing[0].missing_count, 5u);
  EXPECT_EQ(result->per_drive_missing[0].missing_from.at(0).files.size(), 5u);
}

TEST_F(CompareMultiDrivesTest, TheSameScanTwiceMatchesWhole) {
  store("A", "A-scan", "/A", {{"/A/a.mp3"}, {"/A/b.mp3"}});
  // Both inputs name the same drive and scan, so every name is on both sides.
  Result<MultiDriveComparison> result = compare_multi_drives(inputs({"A", "A"}));
  ASSERT_OK(result);
  EXPECT_EQ(result->pairwise.at(0).match_percentage, 100.0);
  EXPECT_EQ(result->files_on_all_drives, 2u);
  EXPECT_EQ(result->per_drive_unique[0].unique_count + result->per_drive_unique[1].unique_count, 0u);
  EXPECT_TRUE(result->per_drive_missing[0].missing_from.empty());
}

TEST_F(CompareMultiDrivesTest, TheFirstFailureEndsTheCommand) {
  store("A", "A-scan", "/A", {{"/A/a.mp3"}});
  store("B", "B-scan", "/B", {{"/B/a.mp3"}});
  std::vector<DriveInput> drives = inputs({"A", "B", "C"});
  // B's database holds no scan A-scan, so the lookup fails for the second drive and its message is
  // returned.
  drives[1].scan_id = "A-scan";  // a scan of another drive
  EXPECT_ERR(compare_multi_drives(drives), "Scan not found: Query returned no rows");

  Result<Connection> db = open_profile_db("B");
  ASSERT_OK(db);
  // Every filename becomes a blob, so the row read fails and its error comes back under a Row
  // error prefix.
  ASSERT_OK(db->execute("UPDATE media_files SET filename = X'41'"));
  EXPECT_ERR(compare_multi_drives(inputs({"A", "B"})),
             "Row error: Invalid column type Blob at index: 0, name: filename");
}

}  // namespace
}  // namespace velmaris::db
