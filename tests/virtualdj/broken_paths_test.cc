/*
 * Runs scan_virtualdj_broken_paths against the temporary drive from VirtualDjDriveTest, after
 * writing a database.xml and creating real files. A FilePath value counts as ok when a file or
 * folder exists at its decoded path, or at the drive-local form of a /Volumes/<drive name>/ path;
 * every other non-empty value is broken and tallied under its folder key. The tests also fix which
 * database is read (the drive's first, else the user folder's) and the error text for a missing,
 * non-UTF-8 or non-regular database.
 */
#include "virtualdj/broken_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "virtualdj/virtualdj_drive_fixture.h"

namespace velmaris::virtualdj {
namespace {

using BrokenPathsTest = VirtualDjDriveTest;

Result<BrokenPathsReport> scan(const std::filesystem::path& drive,
                               const std::optional<std::filesystem::path>& user = std::nullopt) {
  return scan_virtualdj_broken_paths(fs::PosixFileSystem::instance(), drive.string(), user);
}

// Flattens the per-folder counts into pairs in report order, so one EXPECT_EQ checks both the keys
// and their order.
std::vector<std::pair<std::string, std::uint64_t>> by_folder(const BrokenPathsReport& report) {
  std::vector<std::pair<std::string, std::uint64_t>> counts;
  for (const FolderCount& folder : report.broken_by_folder) counts.emplace_back(folder.folder, folder.count);
  return counts;
}

TEST_F(BrokenPathsTest, CountsMissingFilesByFolderKey) {
  const std::string here = (temp_ / "here.mp3").string();
  touch(here);
  touch(temp_ / "Tom & Jerry.mp3");
  // Ten values: the empty one is skipped, leaving 9 entries. Both copies of `here` and both
  // encoded spellings of "Tom & Jerry" decode to existing files (4 ok). The other 5 are broken;
  // Karaoke collects a.mp3 and Pop/b.mp3, and the Windows path gets the empty key.
  write_database(database_of({
      "/Volumes/OTHER/Karaoke/a.mp3",
      "/Volumes/OTHER/Karaoke/Pop/b.mp3",
      "/Volumes/OTHER/c.mp3",
      "/Users/me/Music/d.mp3",
      "C:\\Music\\e.mp3",
      here,
      here,  // repeated values count once per line
      "",    // empty values are skipped
      (temp_ / "Tom &amp; Jerry.mp3").string(),
      (temp_ / "Tom &#38; Jerry.mp3").string(),
  }));

  Result<BrokenPathsReport> report = scan(drive_);
  ASSERT_OK(report);
  EXPECT_EQ(report->total_entries, 9u);
  EXPECT_EQ(report->ok_count, 4u);
  EXPECT_EQ(report->broken_count, 5u);
  EXPECT_EQ(by_folder(*report),
            (std::vector<std::pair<std::string, std::uint64_t>>{{"Karaoke", 2}, {"c.mp3", 1}, {"Users", 1}, {"", 1}}));
}

// The drive is named GIGS, so /Volumes/GIGS/... resolves under drive_. The three ok values are
// a.mp3 by its Volumes form, the Videos folder, and drive_'s own a.mp3. gone.mp3 is broken, and so
// is GIGS2's b.mp3, even though it exists under temp_, because GIGS2 is not this drive's name;
// both fall under Karaoke.
TEST_F(BrokenPathsTest, FindsTheDrivesOwnFilesByTheirVolumesPath) {
  touch(drive_ / "Karaoke" / "a.mp3");
  std::filesystem::create_directories(drive_ / "Videos");
  touch(temp_ / "GIGS2" / "Karaoke" / "b.mp3");
  write_database(database_of({
      "/Volumes/GIGS/Karaoke/a.mp3",  // on this drive, mounted here as drive_
      "/Volumes/GIGS/Videos",         // a folder exists too
      "/Volumes/GIGS/Karaoke/gone.mp3",
      "/Volumes/GIGS2/Karaoke/b.mp3",  // another drive's name
      (drive_ / "Karaoke" / "a.mp3").string(),
  }));

  // A trailing slash on the drive argument must not change how Volumes paths are mapped.
  for (const std::string& drive : {drive_.string(), drive_.string() + "/"}) {
    SCOPED_TRACE(drive);
    Result<BrokenPathsReport> report = scan(drive);
    ASSERT_OK(report);
    EXPECT_EQ(report->ok_count, 3u);
    EXPECT_EQ(by_folder(*report), (std::vector<std::pair<std::string, std::uint64_t>>{{"Karaoke", 2}}));
  }
}

TEST_F(BrokenPathsTest, ADatabaseWithoutEntriesCountsNothing) {
  write_database("<?xml version=\"1.0\"?>\r\n<VirtualDJ_Database>\r\n</VirtualDJ_Database>");
  Result<BrokenPathsReport> report = scan(drive_);
  ASSERT_OK(report);
  EXPECT_EQ(report->total_entries, 0u);
  EXPECT_EQ(report->broken_count, 0u);
  EXPECT_EQ(report->ok_count, 0u);
  EXPECT_TRUE(report->broken_by_folder.empty());
}

// Although a user folder is passed, the drive's own .VirtualDJ database (1 entry) wins. A drive
// folder without any database falls back to the user's (2 entries).
TEST_F(BrokenPathsTest, UsesTheFirstDatabaseFoundThenTheUsersOwn) {
  // "VirtualDJ" without a database is passed over for ".VirtualDJ"'s.
  std::filesystem::create_directories(drive_ / "VirtualDJ");
  testing::write_test_file(drive_ / ".VirtualDJ" / "database.xml", song("/gone/one.mp3"));
  const auto user = temp_ / "home" / "Documents" / "VirtualDJ";
  testing::write_test_file(user / "database.xml", song("/gone/one.mp3") + song("/gone/two.mp3"));

  Result<BrokenPathsReport> on_drive = scan(drive_, user);
  ASSERT_OK(on_drive);
  EXPECT_EQ(on_drive->total_entries, 1u);

  Result<BrokenPathsReport> users = scan(temp_ / "EMPTY", user);
  ASSERT_OK(users);
  EXPECT_EQ(users->total_entries, 2u);
}

// Each failure mode is set up on the same path in turn, removing the previous one first.
TEST_F(BrokenPathsTest, FailsWithoutAReadableTextDatabase) {
  const std::string not_found = "No VirtualDJ database.xml found on drive " + drive_.string();
  EXPECT_ERR(scan(drive_), not_found);
  EXPECT_ERR(scan(drive_, temp_ / "no-user"), not_found);

  // The lone high byte is not valid UTF-8, so the read fails rather than counting the line.
  write_database("<Song FilePath=\"/caf\xE9.mp3\"/>\n");
  EXPECT_ERR(scan(drive_), "Failed to read database.xml: stream did not contain valid UTF-8");

  std::filesystem::remove(database());
  std::filesystem::create_directory(database());
  EXPECT_ERR(scan(drive_), "Failed to read database.xml: Not a regular file: " + database().string());

  std::filesystem::remove(database());
  // A FIFO has to be refused by its type: opening it for reading would block with no writer.
  ASSERT_EQ(::mkfifo(database().c_str(), 0600), 0);
  EXPECT_ERR(scan(drive_), "Failed to read database.xml: Not a regular file: " + database().string());

  std::filesystem::remove(database());
  // A dangling link is reported as no database found, not as a read failure.
  std::filesystem::create_symlink(temp_ / "nowhere.xml", database());
  EXPECT_ERR(scan(drive_), not_found);
}

}  // namespace
}  // namespace velmaris::virtualdj
