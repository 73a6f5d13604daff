/*
 * Tests how the profiles folder under each test's own HOME becomes a list of drive summaries
 * (list_profile_summaries) and a list of per-file statistics (get_db_stats). Each test stores
 * scans through the fixture, edits rows or puts odd files into the folder, then calls one or both
 * functions. Some orders depend on the file system, so the expected lists are rebuilt from
 * listing_order, which reads the same folder with opendir. This keeps the checks valid whatever
 * order the platform lists files in.
 */
#include "db/profile_listing.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text/utf8_lossy.h"
#include "profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class ProfileListingTest : public ProfileTest {
 protected:
  // The names of the profiles folder in the order the file system lists them.
  std::vector<std::string> listing_order() const {
    // readdir also returns "." and "..", so callers filter by name. If opendir fails, the result
    // is an empty list rather than an error. The handle is closed only when it was opened.
    std::vector<std::string> names;
    DIR* dir = ::opendir(profiles().c_str());
    while (dir != nullptr) {
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      names.emplace_back(entry->d_name);
    }
    if (dir != nullptr) ::closedir(dir);
    return names;
  }

  // Gives the exact text reported in db_path, for example path_of("Alpha.db") is
  // HOME/.velmaris/profiles/Alpha.db.
  std::string path_of(const std::string& file) const { return (profiles() / file).string(); }

  // Keeps the returned order, so one EXPECT_EQ checks both which drives are kept and in what
  // order.
  static std::vector<std::string> drive_names(const std::vector<ScanProfile>& profiles) {
    std::vector<std::string> names;
    for (const ScanProfile& profile : profiles) names.push_back(profile.drive_name);
    return names;
  }
};

// Nothing is stored yet, but both calls succeed. The last check relies on the listing creating the
// profiles folder.
TEST_F(ProfileListingTest, AnEmptyProfilesFolderListsNothing) {
  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  EXPECT_TRUE(profiles->empty());
  EXPECT_TRUE(get_db_stats().empty());
  EXPECT_TRUE(std::filesystem::is_directory(this->profiles())) << "profiles_dir creates the folder";
}

// The same missing folder is an error for the listing but only an empty list for the stats.
TEST_F(ProfileListingTest, AFolderThatCannotBeListed) {
  EXPECT_ERR(list_profile_summaries(home_ / "missing"),
             "Failed to read profiles dir: No such file or directory (os error 2)");
  EXPECT_TRUE(get_db_stats(home_ / "missing").empty());
}

// Only each drive's newest scan counts, and drives are then sorted newest first: Beta (June), then
// Alpha's a-new (May), then Gamma (January). a-old (March) is newer than Gamma's scan but is
// dropped because it is not Alpha's newest.
TEST_F(ProfileListingTest, GivesTheNewestScanOfEachDriveNewestFirst) {
  store_scan("Alpha", "a-old", {}, 1);
  store_scan("Alpha", "a-new", {}, 2);
  store_scan("Beta", "b-only", {}, 3);
  store_scan("Gamma", "g-only", {}, 4);
  set_scanned_at("Alpha", "a-old", "2024-03-01 10:00:00");
  set_scanned_at("Alpha", "a-new", "2024-05-01 10:00:00");
  set_scanned_at("Beta", "b-only", "2024-06-01 10:00:00");
  set_scanned_at("Gamma", "g-only", "2024-01-01 10:00:00");

  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  ASSERT_EQ(profiles->size(), 3u);
  EXPECT_EQ((*profiles)[0].scan_id, "b-only");
  EXPECT_EQ((*profiles)[1].scan_id, "a-new");
  // The value 2 is the total_files passed to store_scan; no file rows were stored, so it is not a
  // count of media_files.
  EXPECT_EQ((*profiles)[1].total_files, 2u);
  EXPECT_EQ((*profiles)[1].drive_path, "/media/Alpha");
  EXPECT_EQ((*profiles)[1].scanned_at, "2024-05-01 10:00:00");
  EXPECT_EQ((*profiles)[1].db_path, path_of("Alpha.db"));
  EXPECT_EQ((*profiles)[2].scan_id, "g-only");
}

TEST_F(ProfileListingTest, TiesOnScannedAtGoToTheRowInsertedLast) {
  // Within one database the later row wins, whichever id sorts first.
  store_scan("Alpha", "zzz-first", {}, 1);
  store_scan("Alpha", "aaa-second", {}, 2);
  set_scanned_at("Alpha", "zzz-first", "2024-05-01 10:00:00");
  set_scanned_at("Alpha", "aaa-second", "2024-05-01 10:00:00");
  // Across databases equal times keep the folder's listing order.
  store_scan("Beta", "b", {}, 3);
  store_scan("Gamma", "g", {}, 4);
  set_scanned_at("Beta", "b", "2024-05-01 10:00:00");
  set_scanned_at("Gamma", "g", "2024-05-01 10:00:00");

  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  std::vector<std::string> expected;
  // Equal times across databases are not reordered, so the expected ids follow the folder's own
  // listing order.
  for (const std::string& name : listing_order()) {
    if (name == "Alpha.db") expected.push_back("aaa-second");
    if (name == "Beta.db") expected.push_back("b");
    if (name == "Gamma.db") expected.push_back("g");
  }
  std::vector<std::string> ids;
  for (const ScanProfile& profile : *profiles) ids.push_back(profile.scan_id);
  EXPECT_EQ(ids, expected);
}

TEST_F(ProfileListingTest, OnlyLowerCaseDotDbNamesAreProfiles) {
  store_scan("Listed", "listed", {}, 1);
  store_scan("", "bare-dot-db", {}, 1);  // the file ".db" has no extension
  for (const char* name : {"Upper.DB", "Listed.db-journal", "NoDot", "Other.sqlite"}) {
    // Each copy is a valid database holding a scan, so only its name keeps it out.
    std::filesystem::copy_file(profiles() / "Listed.db", profiles() / name);
  }
  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  EXPECT_EQ(drive_names(*profiles), std::vector<std::string>{"Listed"});

  // The stats apply the same name rule as the listing.
  std::vector<std::string> stats;
  for (const DbStatsEntry& entry : get_db_stats()) stats.push_back(entry.drive_name);
  EXPECT_EQ(stats, std::vector<std::string>{"Listed"});
}

// Empty has a schema but no scan, Text is not SQLite, NoTable has no scans table, and Broken's
// newest row cannot be read. The listing still succeeds and keeps only Good.
TEST_F(ProfileListingTest, DatabasesWithoutAReadableNewestScanAreLeftOut) {
  store_scan("Good", "good", {}, 1);
  ASSERT_OK(open_profile_db("Empty"));  // schema, no scan
  write_file(profiles() / "Text.db", kNotADatabase);
  {
    Connection no_table = open_file(profiles() / "NoTable.db");
    exec(no_table, "CREATE TABLE other (x)");
  }
  store_scan("Broken", "broken", {}, 1);
  store_scan("Broken", "older", {}, 1);
  // older is dated 2000, so broken stays the newest row of Broken.db.
  set_scanned_at("Broken", "older", "2000-01-01 00:00:00");
  {
    Connection broken = open_file(profiles() / "Broken.db");
    // A negative total_files, which no scan writes, makes the newest row unreadable.
    exec(broken, "UPDATE scans SET total_files = -1 WHERE id = 'broken'");
  }

  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  // The drive whose newest row breaks the reading rules is dropped, not
  // replaced by an older scan.
  EXPECT_EQ(drive_names(*profiles), std::vector<std::string>{"Good"});
}

TEST_F(ProfileListingTest, AFolderNamedLikeADatabaseFailsTheListing) {
  store_scan("Good", "good", {}, 1);
  // A folder passes the name rule but cannot be opened as a database. Unlike unreadable files, it
  // fails the whole listing.
  std::filesystem::create_directories(profiles() / "Folder.db");
  EXPECT_ERR(list_profile_summaries(), "Failed to open " + path_of("Folder.db") + ": unable to open database file");

  std::vector<DbStatsEntry> stats = get_db_stats();
  // The stats do not fail: they report Good.db with one scan and Folder.db with none.
  ASSERT_EQ(stats.size(), 2u);
  for (const DbStatsEntry& entry : stats) {
    SCOPED_TRACE(entry.drive_name);
    EXPECT_EQ(entry.scan_count, entry.drive_name == "Good" ? 1u : 0u);
  }
}

TEST_F(ProfileListingTest, StatsNameTheFileNotTheDrive) {
  store_scan("My Drive", "s1", {}, 1);
  store_scan("My Drive", "s2", {}, 1);
  ASSERT_OK(open_profile_db("Never Scanned"));
  const std::string text = "not a database at all, but it has the right name for one, so it is listed";
  write_file(profiles() / "Text.db", text);
  // The 0xFF byte is not valid UTF-8, so this name must be reported as lossy text.
  write_file(profiles() / "bad\xff.db", text);

  std::vector<DbStatsEntry> stats = get_db_stats();
  ASSERT_EQ(stats.size(), 4u);
  std::map<std::string, DbStatsEntry> by_name;
  for (DbStatsEntry& entry : stats) by_name[entry.drive_name] = entry;

  // The drive "My Drive" is stored in My_Drive.db, and the stats name the entry by that file stem.
  EXPECT_EQ(by_name["My_Drive"].scan_count, 2u);
  EXPECT_EQ(by_name["My_Drive"].db_path, path_of("My_Drive.db"));
  EXPECT_EQ(by_name["My_Drive"].size_bytes, std::filesystem::file_size(profiles() / "My_Drive.db"));
  EXPECT_EQ(by_name["Never_Scanned"].scan_count, 0u);
  EXPECT_EQ(by_name["Text"].scan_count, 0u);
  EXPECT_EQ(by_name["Text"].size_bytes, text.size());
  // The entry for the non-UTF-8 name is called "unknown", yet its size and lossy path are still
  // reported.
  EXPECT_EQ(by_name["unknown"].size_bytes, text.size());
  EXPECT_EQ(by_name["unknown"].db_path, path_of("bad\xEF\xBF\xBD.db")) << "the path as lossy text";

  // The listing order of the folder, unsorted.
  std::vector<std::string> expected;
  for (const std::string& name : listing_order()) {
    // This mirrors the name rule: ends in ".db" and has a stem, and names are compared in their
    // lossy form.
    if (name.size() > 3 && name.ends_with(".db")) expected.push_back(text::utf8_lossy(name));
  }
  std::vector<std::string> actual;
  for (const DbStatsEntry& entry : stats) actual.push_back(std::filesystem::path(entry.db_path).filename().string());
  EXPECT_EQ(actual, expected);

  // The scan row keeps the name with its space.
  Result<std::vector<ScanProfile>> profiles = list_profile_summaries();
  ASSERT_OK(profiles);
  // The listing reads drive_name from the scan row, so the space survives there while the stats
  // show My_Drive.
  EXPECT_EQ(drive_names(*profiles), std::vector<std::string>{"My Drive"});
}

}  // namespace
}  // namespace velmaris::db
