/*
 * Tests find_cross_drive_duplicates over every drive database in a profiles folder. It takes each
 * database's newest scan and groups files whose lower-cased names appear on two or more drives.
 * Each group lists its copies, counts as waste everything but the smallest copy, and the groups
 * are sorted by waste and capped at kCrossDriveGroupLimit. Databases are read in the order the
 * profile listing gives, so expected copy orders are built from that listing.
 */
#include "dedup/cross_drive_duplicates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "db/profile_listing.h"
#include "dedup/dedup_test_fixture.h"

namespace velmaris::dedup {
namespace {

class CrossDriveDuplicatesTest : public DedupTest {
 protected:
  // Searches the fixture's profiles folder.
  Result<std::vector<CrossDriveDuplicate>> find() { return find_cross_drive_duplicates(profiles()); }

  // The database names in the order every reader lists them.
  std::vector<std::string> listing() {
    // Copies from different databases appear in this listing order, which the test cannot fix in
    // advance.
    Result<std::vector<std::string>> names = db::profile_database_names(profiles());
    EXPECT_TRUE(names.has_value());
    return names ? *names : std::vector<std::string>{};
  }
};

TEST_F(CrossDriveDuplicatesTest, GroupsLowerCasedNamesHeldByTwoDrivesFromEachNewestScan) {
  // Drive A: an old scan whose files must not count, then its newest scan.
  store_files("A", "a-old", {{"/A/old/Song.mp3", 999}, {"/A/old/Gone.mp3", 1}});
  set_scanned_at("A", "a-old", "2020-01-01 00:00:00");
  store_files("A", "a-new",
              {{"/A/x/Song.mp3", 5},
               {"/A/y/SONG.mp3", 3},
               {"/A/1/Solo.mp3", 1},
               {"/A/2/Solo.mp3", 1},                             // twice on one drive: no group
               {"/A/\xce\x9f\xce\x94\xce\x9f\xce\xa3 1.mp3", 10},  // ΟΔΟΣ 1.mp3
               {"/A/STRA\xe1\xba\x9e"
                "E.mp3",
                20},  // STRAẞE.mp3
               {"/A/corrupt/Song.mp3", 1, "mp3", true},
               {"/A/e/\xef\xbf\xbd.mp3", 1, "mp3", false, "audio", std::nullopt, ""}});
  set_scanned_at("A", "a-new", "2024-01-01 00:00:00");
  store_files("B", "b1",
              {{"/B/song.mp3", 4},
               {"/B/Gone.mp3", 1},
               {"/B/\xce\xbf\xce\xb4\xce\xbf\xcf\x82 1.mp3", 12},  // οδος 1.mp3: a final sigma
               {"/B/stra\xc3\x9f"
                "e.mp3",
                25},  // straße.mp3
               {"/B/f/\xef\xbf\xbd.mp3", 1, "mp3", false, "audio", std::nullopt, ""}});

  Result<std::vector<CrossDriveDuplicate>> groups = find();
  ASSERT_OK(groups);
  // The groups are sorted by waste, largest first: 20 + 25 - 20 = 25, then 10 + 12 - 10 = 12, then
  // 5 + 3 + 4 - 3 = 9.
  ASSERT_EQ(groups->size(), 3u);
  const std::vector<std::string> order = listing();
  // Decides which drive's copies come first in each group's list of drives.
  const bool a_first = order.front() == "A.db";
  // Builds the expected JSON with the first-listed database's copies before the other's, each kept
  // in its own row order.
  const auto copies = [&](std::vector<DriveCopy> a, std::vector<DriveCopy> b) {
    std::vector<DriveCopy> all = a_first ? a : b;
    const std::vector<DriveCopy>& rest = a_first ? b : a;
    all.insert(all.end(), rest.begin(), rest.end());
    return json::write_compact(all);
  };

  // The reported name is the lower-cased form the group shares, and lower-casing here goes beyond
  // ASCII.
  EXPECT_EQ((*groups)[0].filename,
            "stra\xc3\x9f"
            "e.mp3");
  EXPECT_EQ((*groups)[0].wasted_bytes, 25u);
  EXPECT_EQ((*groups)[1].filename, "\xce\xbf\xce\xb4\xce\xbf\xcf\x82 1.mp3");
  EXPECT_EQ((*groups)[1].wasted_bytes, 12u);
  EXPECT_EQ((*groups)[2].filename, "song.mp3");
  // Copies of 5, 3 and 4: the smallest is the one not counted. Each
  // database's rows come in stored-name order (SONG before Song).
  EXPECT_EQ(json::write_compact((*groups)[2].drives),
            copies({{"A", "/A/y/SONG.mp3", 3}, {"A", "/A/x/Song.mp3", 5}}, {{"B", "/B/song.mp3", 4}}));
  EXPECT_EQ((*groups)[2].total_copies, 3u);
  EXPECT_EQ((*groups)[2].wasted_bytes, 9u);
}

TEST_F(CrossDriveDuplicatesTest, TheDriveNameIsThatOfTheNewestScan) {
  store_files("Old Name", "s1", {{"/m/a.mp3", 1}});
  set_scanned_at("Old Name", "s1", "2020-01-01 00:00:00");
  // A later scan stored in the same file under another drive name.
  exec_on("Old Name",
          "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count,"
          " music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at)"
          " VALUES ('s2', 'New Name', '/m', 1, 1, 0, 0, 1, 0, 0, 0, 0, '2024-01-01 00:00:00');"
          "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
          " VALUES ('f2', 's2', 'a.mp3', '/m/a.mp3', 'mp3', 1, 'audio');");
  // A.MP3 lower-cases to a.mp3 and so pairs with the row of scan s2.
  store_files("Other", "s1", {{"/o/A.MP3", 1}});

  Result<std::vector<CrossDriveDuplicate>> groups = find();
  ASSERT_OK(groups);
  ASSERT_EQ(groups->size(), 1u);
  std::vector<std::string> drives;
  for (const DriveCopy& copy : (*groups)[0].drives) drives.push_back(copy.drive_name);
  // Sorted because the copy order follows the database listing.
  std::sort(drives.begin(), drives.end());
  EXPECT_EQ(drives, (std::vector<std::string>{"New Name", "Other"}));
}

TEST_F(CrossDriveDuplicatesTest, DatabasesThatCannotTakePartAreSkippedUntouched) {
  store_files("A", "s1", {{"/A/song.mp3", 1}});
  store_files("B", "s1", {{"/B/song.mp3", 2}});
  { Result<db::Connection> no_scans = db::open_profile_db("No Scans"); }
  // The rest are not SQLite, not files, dangling, or have an upper-case extension. None may add
  // copies, fail the call or be changed.
  write_file(profiles() / "Not SQLite.db", kNotADatabase);
  std::filesystem::create_directories(profiles() / "x.db");
  std::filesystem::create_symlink(home_ / "nowhere.db", profiles() / "Dangling.db");
  write_file(profiles() / "A.DB", "upper-case extension");

  Result<std::vector<CrossDriveDuplicate>> groups = find();
  ASSERT_OK(groups);
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ((*groups)[0].total_copies, 2u);
  // The non-database file keeps its bytes, so it was never opened for writing.
  EXPECT_EQ(testing::read_test_file(profiles() / "Not SQLite.db"), kNotADatabase);
  EXPECT_FALSE(std::filesystem::exists(home_ / "nowhere.db"));  // never created
}

TEST_F(CrossDriveDuplicatesTest, AnEmptyOrUnreadableProfilesFolder) {
  std::filesystem::create_directories(profiles());
  Result<std::vector<CrossDriveDuplicate>> groups = find();
  ASSERT_OK(groups);
  EXPECT_TRUE(groups->empty());
  // A profiles folder that cannot be read is an error carrying the OS error text and code.
  EXPECT_ERR(find_cross_drive_duplicates(home_ / "missing"),
             "Cannot read profiles dir: No such file or directory (os error 2)");
}

TEST_F(CrossDriveDuplicatesTest, KeepsTheFiveHundredGroupsWithTheLargestWaste) {
  // 501 names on both drives; name i wastes 1,000 + i bytes.
  std::vector<StoredFile> a;
  std::vector<StoredFile> b;
  for (int i = 0; i < 501; ++i) {
    const std::string name = "track " + std::to_string(i) + ".mp3";
    // Both drives hold the same size, so name i wastes 2(1,000 + i) - (1,000 + i) = 1,000 + i
    // bytes.
    a.push_back({"/A/" + name, static_cast<std::uint64_t>(1'000 + i)});
    b.push_back({"/B/" + name, static_cast<std::uint64_t>(1'000 + i)});
  }
  store_files("A", "s1", a);
  store_files("B", "s1", b);

  Result<std::vector<CrossDriveDuplicate>> groups = find();
  ASSERT_OK(groups);
  // Of 501 groups, only the kCrossDriveGroupLimit with the most waste are kept.
  ASSERT_EQ(groups->size(), kCrossDriveGroupLimit);
  EXPECT_EQ(groups->front().filename, "track 500.mp3");
  EXPECT_EQ(groups->back().filename, "track 1.mp3");  // track 0, the smallest waste, is left out
  for (std::size_t i = 1; i < groups->size(); ++i) {
    // Every waste differs, so the order must be strictly descending.
    ASSERT_GT((*groups)[i - 1].wasted_bytes, (*groups)[i].wasted_bytes);
  }
}

}  // namespace
}  // namespace velmaris::dedup
