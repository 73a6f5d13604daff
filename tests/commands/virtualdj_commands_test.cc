/*
 * Exercises the VirtualDJ commands check_virtualdj, scan_virtualdj_broken_paths and
 * fix_virtualdj_paths on a drive folder GIGS inside a temporary folder. The first test writes a
 * database with two entries, only one of which points to an existing file. It then checks the
 * report, the broken count per folder, and a repair by prefix mapping that keeps a .bak copy. The
 * second test changes the working folder and HOME to show when the user's own Documents/VirtualDJ
 * is searched. The third test checks that argument errors come back as text naming the argument.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

// The VirtualDJ commands as the page calls them, on a drive in a temporary
// folder, with the user's own VirtualDJ folder under HOME.
class VirtualDjCommandsTest : public CommandTest {
 protected:
  // The drive path is written through write_compact so that it becomes an escaped JSON string
  // inside the argument object.
  std::string drive_args() const { return R"({"drivePath":)" + json::write_compact(drive_.string()) + "}"; }

  testing::TempFolder drives_;
  // drive_ is declared after drives_, so the temporary folder exists before the path is formed
  // from it. GIGS itself is created only when files are written below it.
  const std::filesystem::path drive_ = drives_ / "GIGS";
};

TEST_F(VirtualDjCommandsTest, ChecksScansAndRepairsADrive) {
  // The database uses CRLF line endings and paths under /Volumes/GIGS rather than the temporary
  // path. The scan still treats Karaoke/a.mp3 as present because that file is written on the drive
  // next. Gone/b.mp3 has no file, so it counts as broken.
  testing::write_test_file(drive_ / "VirtualDJ" / "database.xml",
                           "<VirtualDJ_Database>\r\n <Song FilePath=\"/Volumes/GIGS/Karaoke/a.mp3\"/>\r\n"
                           " <Song FilePath=\"/Volumes/GIGS/Gone/b.mp3\"/>\r\n</VirtualDJ_Database>\r\n");
  testing::write_test_file(drive_ / "Karaoke" / "a.mp3", "");

  const std::string folder = json::write_compact((drive_ / "VirtualDJ").string());
  Result<std::string> checked = call("check_virtualdj", drive_args());
  ASSERT_OK(checked);
  // database_size_bytes is the byte length of the CRLF text written above, and it shows as "0.0
  // MB" in the details. The substr call strips the JSON quotes from the escaped folder path so
  // that it can be embedded inside a detail string.
  EXPECT_EQ(*checked,
            R"({"found":true,"database_path":)" + folder +
                R"(,"database_size_bytes":140,"playlists_found":0,"settings_found":false,"warnings":["WARNING: If )"
                R"(you rename or move folders on this drive, VirtualDJ database paths will break. Re-analyze in )"
                R"(VirtualDJ after any structural changes."],"details":["VirtualDJ folder found at: )" +
                folder.substr(1, folder.size() - 2) + R"j(","database.xml found (0.0 MB)"]})j");

  Result<std::string> scanned = call("scan_virtualdj_broken_paths", drive_args());
  ASSERT_OK(scanned);
  EXPECT_EQ(*scanned,
            R"({"total_entries":2,"broken_count":1,"ok_count":1,"broken_by_folder":[{"folder":"Gone","count":1}]})");

  // The mapping moves the Gone prefix to Karaoke. Its extra note field is accepted and does not
  // break parsing.
  const std::string mappings = R"([{"old_prefix":")" + drive_.string() + R"(/Gone","new_prefix":")" + drive_.string() +
                               R"(/Karaoke","note":"ignored"}])";
  const std::string backup = json::write_compact((drive_ / "VirtualDJ" / "database.xml.bak").string());
  Result<std::string> fixed = call("fix_virtualdj_paths", R"({"drivePath":)" + json::write_compact(drive_.string()) +
                                                              R"(,"pathMappings":)" + mappings + "}");
  ASSERT_OK(fixed);
  // The one broken entry is updated, and the original file is kept as database.xml.bak beside it.
  EXPECT_EQ(*fixed, R"({"paths_updated":1,"paths_not_found":0,"backup_path":)" + backup + "}");
  // The rewritten database uses LF line endings where the input had CRLF, and only the Gone path
  // changes.
  EXPECT_EQ(testing::read_test_file(drive_ / "VirtualDJ" / "database.xml"),
            "<VirtualDJ_Database>\n <Song FilePath=\"/Volumes/GIGS/Karaoke/a.mp3\"/>\n"
            " <Song FilePath=\"/Volumes/GIGS/Karaoke/b.mp3\"/>\n</VirtualDJ_Database>\n");
}

TEST_F(VirtualDjCommandsTest, LooksInTheUsersDocumentsOnlyUnderAUsableHome) {
  // A Documents/VirtualDJ in the working folder, and one under the real HOME.
  testing::TempFolder working;
  // There are three decoy databases: one in the working folder, one under a relative "home" path,
  // and one under the real HOME. The drive itself has none, so any database that is found comes
  // from one of these.
  testing::write_test_file(working / "Documents" / "VirtualDJ" / "database.xml", "<Song FilePath=\"/x\"/>\n");
  testing::write_test_file(working / "home" / "Documents" / "VirtualDJ" / "database.xml", "<Song FilePath=\"/x\"/>\n");
  testing::write_test_file(home_ / "Documents" / "VirtualDJ" / "database.xml", "<Song FilePath=\"/x\"/>\n");
  const std::filesystem::path before = std::filesystem::current_path();
  // Making the temporary folder the working folder means a lookup through an empty or relative
  // HOME would land on the decoys written above.
  std::filesystem::current_path(working.path());

  const std::string not_found = "No VirtualDJ database.xml found on drive " + drive_.string();
  struct Case {
    std::optional<std::string> home;
    bool found;
  };
  // Only the real, absolute HOME finds a database. An unset HOME, an empty one, the relative
  // "home" and a path holding a 0xFF byte all fail.
  const Case cases[] = {
      {home_.string(), true}, {std::nullopt, false}, {"", false}, {"home", false}, {"/home/\xFF", false},
  };
  for (const Case& c : cases) {
    // The trace shows the quoted HOME value, or "unset" when it is removed.
    SCOPED_TRACE(c.home ? ::testing::PrintToString(*c.home) : "unset");
    if (c.home) {
      ::setenv("HOME", c.home->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    Result<std::string> scanned = call("scan_virtualdj_broken_paths", drive_args());
    // Even with no mappings, the fix must first find the database, so it succeeds or fails exactly
    // as the scan does.
    Result<std::string> fixed = call(
        "fix_virtualdj_paths", R"({"drivePath":)" + json::write_compact(drive_.string()) + R"(,"pathMappings":[]})");
    if (c.found) {
      EXPECT_OK(scanned);
      EXPECT_OK(fixed);
    } else {
      EXPECT_ERR(scanned, not_found);
      EXPECT_ERR(fixed, not_found);
    }
  }
  // The working folder is restored before the checks below, which use absolute paths.
  std::filesystem::current_path(before);
  // No backup next to either decoy shows that the fix never wrote to them.
  EXPECT_FALSE(std::filesystem::exists(working / "Documents" / "VirtualDJ" / "database.xml.bak"));
  EXPECT_FALSE(std::filesystem::exists(working / "home" / "Documents" / "VirtualDJ" / "database.xml.bak"));
}

TEST_F(VirtualDjCommandsTest, BadArgumentsReachThePageAsText) {
  struct Case {
    const char* command;
    std::string args;
    std::string error;
  };
  // The cases cover a missing key, a wrong value type, a missing field inside one mapping, and an
  // object given where an array is expected. Every message names the argument it came from.
  const Case cases[] = {
      {"check_virtualdj", "{}",
       "invalid args `drivePath` for command `check_virtualdj`: command check_virtualdj missing required key "
       "drivePath"},
      {"scan_virtualdj_broken_paths", R"({"drivePath":3})",
       "invalid args `drivePath` for command `scan_virtualdj_broken_paths`: invalid type: integer `3`, expected a "
       "string"},
      {"fix_virtualdj_paths", R"({"drivePath":"/d"})",
       "invalid args `pathMappings` for command `fix_virtualdj_paths`: command fix_virtualdj_paths missing required "
       "key pathMappings"},
      {"fix_virtualdj_paths", R"({"drivePath":"/d","pathMappings":[{"old_prefix":"/a"}]})",
       "invalid args `pathMappings` for command `fix_virtualdj_paths`: missing field `new_prefix`"},
      {"fix_virtualdj_paths", R"({"drivePath":"/d","pathMappings":{"old_prefix":"/a","new_prefix":"/b"}})",
       "invalid args `pathMappings` for command `fix_virtualdj_paths`: invalid type: map, expected a sequence"},
      {"fix_virtualdj_paths", R"({"pathMappings":[]})",
       "invalid args `drivePath` for command `fix_virtualdj_paths`: command fix_virtualdj_paths missing required "
       "key drivePath"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The trace prints the arguments because several cases share one command.
    EXPECT_ERR(call(c.command, c.args), c.error);
  }
}

}  // namespace
}  // namespace velmaris::commands
