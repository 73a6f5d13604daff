/*
 * Tests the profile commands on one stored scan that holds a single promo_pack-tagged file. The
 * commands list profiles and scans, load a profile, count content tags, report database stats and
 * delete a scan. profile_fields holds the JSON fields that the list and load answers share, so
 * those two answers differ only in db_path. Failures are checked as their exact texts.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// The profile commands as the page calls them.
using ProfileCommandsTest = CommandTest;

TEST_F(ProfileCommandsTest, ListsLoadsCountsAndDeletesAScan) {
  db::ScanFileRow tagged;
  tagged.filename = "Promo.mp4";
  tagged.path = "/media/DJ/Promo.mp4";
  tagged.media_type = "music_video";
  tagged.content_tag = "promo_pack";
  store_scan("DJ", "s1", {tagged}, 1);
  // Fixes scanned_at so the exact answers below can include it.
  set_scanned_at("DJ", "s1", "2024-05-01 10:00:00");
  // The drive's database is a file named after the drive under profiles(), and list_profiles and
  // get_db_stats report this path.
  const std::string db_path = (profiles() / "DJ.db").string();
  const std::string profile_fields =
      R"("drive_name":"DJ","drive_path":"/media/DJ","total_files":1,"total_size_bytes":0,"karaoke_count":0,)"
      R"("music_video_count":0,"audio_count":0,"visual_count":0,"other_count":0,"corrupt_count":0,)"
      R"("scan_duration_ms":0,"scanned_at":"2024-05-01 10:00:00")";

  Result<std::string> listed = call("list_profiles", "{}");
  ASSERT_OK(listed);
  EXPECT_EQ(*listed, fmt::format(R"([{{"scan_id":"s1",{},"db_path":"{}"}}])", profile_fields, db_path));

  Result<std::string> loaded = call("load_profile", R"({"scanId":"s1","driveName":"DJ"})");
  ASSERT_OK(loaded);
  // load_profile answers the same fields as list_profiles, but with an empty db_path.
  EXPECT_EQ(*loaded, fmt::format(R"({{"scan_id":"s1",{},"db_path":""}})", profile_fields));

  Result<std::string> scans = call("list_scans", R"({"driveName":"DJ"})");
  ASSERT_OK(scans);
  EXPECT_EQ(*scans, R"([{"id":"s1","drive_name":"DJ","drive_path":"/media/DJ","total_files":1,"total_size_bytes":0,)"
                    R"("scanned_at":"2024-05-01 10:00:00"}])");

  Result<std::string> counts = call("get_content_tag_counts", R"({"scanId":"s1","driveName":"DJ"})");
  ASSERT_OK(counts);
  // All three tag counts appear, including those at zero; only the one promo_pack file is counted.
  EXPECT_EQ(*counts, R"({"dj_service":0,"promo_pack":1,"karaoke_video":0})");

  Result<std::string> stats = call("get_db_stats", "{}");
  ASSERT_OK(stats);
  // size_bytes must equal the database file's size on disk as read right after the call.
  EXPECT_EQ(*stats, fmt::format(R"([{{"drive_name":"DJ","db_path":"{}","size_bytes":{},"scan_count":1}}])", db_path,
                                std::filesystem::file_size(profiles() / "DJ.db")));

  Result<std::string> deleted = call("delete_scan", R"({"scanId":"s1","driveName":"DJ"})");
  ASSERT_OK(deleted);
  EXPECT_EQ(*deleted, R"("Deleted scan s1 from DJ")");
  // With its only scan deleted, the drive no longer appears among the profiles.
  EXPECT_EQ(call("list_profiles", "{}"), "[]");
}

TEST_F(ProfileCommandsTest, FailuresReachThePageAsTheirTexts) {
  EXPECT_ERR(call("load_profile", R"({"scanId":"nope","driveName":"DJ"})"),
             "Profile not found: Query returned no rows");
  // A missing driveName is named by the argument decoder before the command runs.
  EXPECT_ERR(call("list_scans", "{}"),
             "invalid args `driveName` for command `list_scans`: command list_scans missing required key driveName");
  EXPECT_ERR(call("delete_scan", R"({"scanId":5,"driveName":"DJ"})"),
             "invalid args `scanId` for command `delete_scan`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace velmaris::commands
