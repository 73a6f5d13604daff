/*
 * Checks the drive-health commands through call. The first test compares the size reported for the
 * test's home folder with what statvfs gives for the same folder. The second runs a table of
 * calls, comparing each answer or error text with the expected string. Together they cover a path
 * that does not exist, missing and mistyped arguments, and a recommendation built from given
 * sizes.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <string>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "drivehealth/diskutil_info.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// The drive-health commands as the page calls them.
using DriveHealthCommandsTest = CommandTest;

TEST_F(DriveHealthCommandsTest, TheHealthOfAFolderIsThatOfItsFileSystem) {
  const std::string folder = home_.string();
  Result<std::string> answer = call("get_drive_health", R"({"path":")" + folder + R"("})");
  ASSERT_OK(answer);
  Result<DriveInfo> info = json::read_text<DriveInfo>(*answer);
  ASSERT_OK(info);
  // statvfs gives the file system's total size as f_blocks counted in units of f_frsize, which is
  // the value total_bytes must equal.
  struct statvfs kernel {};
  ASSERT_EQ(::statvfs(folder.c_str(), &kernel), 0);
  // mount_point echoes the folder that was asked about.
  EXPECT_EQ(info->mount_point, folder);
  EXPECT_EQ(info->total_bytes, kernel.f_blocks * kernel.f_frsize);
  EXPECT_FALSE(info->filesystem.empty());
}

TEST_F(DriveHealthCommandsTest, AnswersAndRefusalsReachThePageAsText) {
  // answer holds either the expected JSON or the expected error text, since both are compared as
  // one string.
  struct Case {
    const char* command;
    std::string args;
    std::string answer;  // or the rejection text
  };
  const std::string gone = (home_ / "gone").string();
  // A path that was never created still answers with a default record: zero sizes, HDD, Healthy
  // and no warnings. 107374182400 bytes is 100 × 1024³, which gives current_size_gb 100.0, and a
  // totalBytes of -1 is refused as not a u64.
  const Case cases[] = {
      {"get_drive_health", R"({"path":")" + gone + R"("})",
       R"({"mount_point":")" + gone + R"(","volume_name":")" + gone +
           R"(","filesystem":"","total_bytes":0,"free_bytes":0,"used_bytes":0,"used_percentage":0.0,)"
           R"("disk_type":"HDD","protocol":"","device_model":"","is_removable":false,"is_writable":true,)"
           R"("health_status":"Healthy","warnings":[]})"},
      {"get_drive_health", R"({})",
       "invalid args `path` for command `get_drive_health`: command get_drive_health missing required key path"},
      // The test writes its file into the folder: an empty path names none.
      {"run_drive_speed_test", R"({"drivePath":""})", "Not an absolute path: "},
      {"run_drive_speed_test", R"({"drivePath":7})",
       "invalid args `drivePath` for command `run_drive_speed_test`: invalid type: integer `7`, expected a string"},
      {"get_hardware_recommendations",
       R"({"protocol":"SATA","diskType":"SSD","totalBytes":107374182400,"usedPercentage":12.5,"driveName":"KJ"})",
       R"({"current_drive":"KJ","current_protocol":"SATA","current_type":"SSD","current_size_gb":100.0,)"
       R"("used_percentage":12.5,"recommendations":[{"category":"Maintenance","product":"Current setup looks good",)"
       R"("reason":"No urgent upgrades needed. Keep running Ziz-Evare checks and maintaining backups.",)"
       R"("estimated_price":"—","speed_improvement":"—","priority":"Low"}],"warnings":[]})"},
      {"get_hardware_recommendations",
       R"({"protocol":"SATA","diskType":"SSD","totalBytes":-1,"usedPercentage":12.5,"driveName":"KJ"})",
       "invalid args `totalBytes` for command `get_hardware_recommendations`: invalid value: integer `-1`, expected "
       "u64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    Result<std::string> answer = call(c.command, c.args);
    // Folding the value and the error into one string lets a single table cover both answers and
    // refusals.
    EXPECT_EQ(answer ? *answer : answer.error(), c.answer);
  }
}

}  // namespace
}  // namespace velmaris::commands
