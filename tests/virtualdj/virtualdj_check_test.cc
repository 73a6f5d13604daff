/*
 * Tests check_virtualdj and is_playlist_name against a temporary drive folder named GIGS on the
 * real POSIX file system. The fixture's check() scans that drive, optionally with a user config
 * folder, and database_of_size gives database.xml a chosen length. Each test lays out files, runs
 * the check, then compares the found flag, folder path, database size, playlist count, warnings
 * and the ordered detail lines.
 */
#include "virtualdj/virtualdj_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "support/temp_folder.h"

namespace velmaris::virtualdj {
namespace {

using testing::write_test_file;

// Expected whenever a VirtualDJ folder is found, even one with no database, and never when nothing
// is found.
constexpr const char* kRenameWarning =
    "WARNING: If you rename or move folders on this drive, VirtualDJ database paths will break. Re-analyze in "
    "VirtualDJ after any structural changes.";

class VirtualDjCheckTest : public ::testing::Test {
 protected:
  // The user folder defaults to none, so tests that pass nothing get no "User VirtualDJ config"
  // detail line.
  VirtualDjCheck check(const std::optional<std::filesystem::path>& user = std::nullopt) {
    return check_virtualdj(fs::PosixFileSystem::instance(), drive_.string(), user);
  }

  // A database.xml of `bytes` bytes (sparse: nothing is written).
  static void database_of_size(const std::filesystem::path& folder, std::uintmax_t bytes) {
    // Writing the empty file first creates the missing folders, which resize_file alone would not
    // do.
    write_test_file(folder / "database.xml", "");
    std::filesystem::resize_file(folder / "database.xml", bytes);
  }

  testing::TempFolder temp_;
  // The drive folder is not created here; tests that need an empty drive create it themselves.
  const std::filesystem::path drive_ = temp_ / "GIGS";
};

TEST_F(VirtualDjCheckTest, DescribesTheFolderInOrder) {
  const auto folder = drive_ / "VirtualDJ";
  // 1,572,864 bytes is 1.5 × 1,048,576, so sizes are reported in mebibytes as "1.5 MB".
  database_of_size(folder, 1'572'864);
  write_test_file(folder / "settings.xml", "<settings/>");
  // Only a.M3U, b.pls, c.m3u8 and ..pls pass is_playlist_name; with the Sets.m3u folder below,
  // that makes the expected count of 5.
  for (const char* name : {"a.M3U", "b.pls", "c.m3u8", "d.txt", ".m3u", "e.", "f.m3u.bak", "..pls"}) {
    write_test_file(folder / "Playlists" / name, "");
  }
  // A folder with a playlist name is counted like a file.
  std::filesystem::create_directories(folder / "Playlists" / "Sets.m3u");
  std::filesystem::create_directories(folder / "History");

  const VirtualDjCheck found = check();
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.database_path, folder.string());
  EXPECT_EQ(found.database_size_bytes, 1'572'864u);
  EXPECT_EQ(found.playlists_found, 5u);
  EXPECT_TRUE(found.settings_found);
  EXPECT_EQ(found.warnings, std::vector<std::string>{kRenameWarning});
  // Details follow a fixed order: folder, database, settings, playlists, history.
  EXPECT_EQ(found.details, (std::vector<std::string>{
                               "VirtualDJ folder found at: " + folder.string(),
                               "database.xml found (1.5 MB)",
                               "settings.xml found",
                               "5 playlists found",
                               "Play history folder found",
                           }));
}

TEST_F(VirtualDjCheckTest, LooksOnlyAtTheFirstSpellingThatIsAFolder) {
  // A file named VirtualDJ is passed over; "virtualDJ" is the folder; the
  // database in ".VirtualDJ" is not looked at.
  write_test_file(drive_ / "VirtualDJ", "not a folder");
  std::filesystem::create_directories(drive_ / "virtualDJ" / "Playlists");
  database_of_size(drive_ / ".VirtualDJ", 100);

  const VirtualDjCheck found = check();
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.database_path, (drive_ / "virtualDJ").string());
  // The Playlists folder is empty, so the count is 0, and with no database there is no size line.
  EXPECT_EQ(found.database_size_bytes, 0u);
  EXPECT_FALSE(found.settings_found);
  EXPECT_EQ(found.warnings,
            (std::vector<std::string>{"VirtualDJ folder exists but no database.xml found", kRenameWarning}));
  EXPECT_EQ(found.details, (std::vector<std::string>{"VirtualDJ folder found at: " + (drive_ / "virtualDJ").string(),
                                                     "0 playlists found"}));
}

TEST_F(VirtualDjCheckTest, FollowsALinkToTheFolder) {
  database_of_size(temp_ / "elsewhere", 10);
  std::filesystem::create_directories(drive_);
  // The link's own spelling is reported as the database path, not its target, while the size is
  // read through the link.
  std::filesystem::create_directory_symlink(temp_ / "elsewhere", drive_ / "VirtualDj");
  const VirtualDjCheck found = check();
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.database_path, (drive_ / "VirtualDj").string());
  EXPECT_EQ(found.database_size_bytes, 10u);
}

TEST_F(VirtualDjCheckTest, WritesSizesWithHalvesToTheEvenDigitAndWarnsAboveFiftyMebibytes) {
  struct Case {
    std::uintmax_t bytes;
    std::string detail;
    std::vector<std::string> warnings;
  };
  // Sizes divide by 1,048,576 and round halves to even: 262,144 gives 0.25 → 0.2 and 786,432 gives
  // 0.75 → 0.8. The warning needs strictly more than 52,428,800 bytes, and its whole-MB figure
  // also rounds halves to even: 52.5 → 52, 53.5 → 54.
  const Case cases[] = {
      {0, "database.xml found (0.0 MB)", {kRenameWarning}},
      {52'428, "database.xml found (0.0 MB)", {kRenameWarning}},
      {157'286, "database.xml found (0.1 MB)", {kRenameWarning}},  // 0.149999…
      {262'144, "database.xml found (0.2 MB)", {kRenameWarning}},  // 0.25
      {786'432, "database.xml found (0.8 MB)", {kRenameWarning}},  // 0.75
      {52'428'800, "database.xml found (50.0 MB)", {kRenameWarning}},
      {52'428'801,
       "database.xml found (50.0 MB)",
       {kRenameWarning, "Large database (50 MB) — VirtualDJ may take time to load"}},
      {55'050'240,
       "database.xml found (52.5 MB)",
       {kRenameWarning, "Large database (52 MB) — VirtualDJ may take time to load"}},
      {56'098'816,
       "database.xml found (53.5 MB)",
       {kRenameWarning, "Large database (54 MB) — VirtualDJ may take time to load"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Each case resizes the same file, so earlier cases leave nothing behind that matters.
    database_of_size(drive_ / "VirtualDJ", c.bytes);
    const VirtualDjCheck found = check();
    EXPECT_EQ(found.database_size_bytes, c.bytes);
    // Guards the index below, so a short list fails this case instead of reading out of range.
    ASSERT_GE(found.details.size(), 2u);
    EXPECT_EQ(found.details[1], c.detail);
    EXPECT_EQ(found.warnings, c.warnings);
  }
}

TEST_F(VirtualDjCheckTest, WithoutAFolderReportsNothingFoundAndTheUsersOwnFolder) {
  std::filesystem::create_directories(drive_);
  const auto user = temp_ / "home" / "Documents" / "VirtualDJ";
  std::filesystem::create_directories(user);

  // A user folder that does not exist adds no detail line.
  const VirtualDjCheck without_user = check(temp_ / "nobody" / "Documents" / "VirtualDJ");
  EXPECT_FALSE(without_user.found);
  EXPECT_EQ(without_user.database_path, std::nullopt);
  EXPECT_TRUE(without_user.warnings.empty());
  EXPECT_EQ(without_user.details, std::vector<std::string>{"No VirtualDJ database found on this drive"});

  const VirtualDjCheck with_user = check(user);
  EXPECT_FALSE(with_user.found);
  EXPECT_EQ(with_user.details, (std::vector<std::string>{"User VirtualDJ config also at: " + user.string(),
                                                         "No VirtualDJ database found on this drive"}));

  // Once a database is found, the user line moves from first to last among the details.
  database_of_size(drive_ / "VirtualDJ", 0);
  EXPECT_EQ(check(user).details.back(), "User VirtualDJ config also at: " + user.string());
}

TEST_F(VirtualDjCheckTest, AMissingDriveOrAnUnusablePathFindsNothing) {
  // The second drive holds an embedded NUL and cannot name a real path; both drives must give the
  // plain not-found result.
  for (const std::string& drive : {(temp_ / "absent").string(), std::string("/tmp\0x", 6)}) {
    SCOPED_TRACE(::testing::PrintToString(drive));
    const VirtualDjCheck found = check_virtualdj(fs::PosixFileSystem::instance(), drive, std::nullopt);
    EXPECT_FALSE(found.found);
    EXPECT_EQ(found.details, std::vector<std::string>{"No VirtualDJ database found on this drive"});
  }
}

TEST(PlaylistNameTest, TakesTheExtensionAfterTheLastDot) {
  struct Case {
    const char* name;
    bool playlist;
  };
  // The extension after the last dot must be m3u, m3u8 or pls in any case; ".m3u" counts as having
  // no extension, while "..m3u" has one.
  const Case cases[] = {
      {"a.m3u", true},   {"a.M3U", true},    {"a.Pls", true},  {"a.m3u8", true}, {"a.tar.pls", true},
      {"..m3u", true},   {".m3u", false},    {"m3u", false},   {"a.", false},    {"a.m3u.txt", false},
      {"a.m3u ", false}, {"a.m3u8x", false}, {"a.m4u", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_playlist_name(c.name), c.playlist);
  }
}

}  // namespace
}  // namespace velmaris::virtualdj
