/*
 * Runs the backup-schedule, scheduled-scan and watch-folder commands through the dispatch harness
 * on a fresh home folder, passing JSON arguments as text and comparing the compact JSON answers.
 * The tests check that each store round-trips, that bad values are refused while the arguments are
 * decoded, before anything is written, and that listing backup schedules creates the data folder
 * while listing scheduled scans does not.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

// The schedule, scheduled-scan and watch-folder commands as the page calls them.
class AutomationCommandsTest : public CommandTest {
 protected:
  // The stores live in this folder under the home folder that the fixture sets up.
  std::filesystem::path data() const { return home_ / ".velmaris"; }
};

// The hour is the largest 32-bit unsigned value and day is null, and the command accepts both.
constexpr const char* kSchedule =
    R"({"id":"b1","source_path":"/media/DJ","destination_path":"/media/Backup","frequency":"monthly",)"
    R"("day":null,"hour":4294967295,"enabled":false,"created_at":"2025-03-01T10:00:00.000Z"})";

TEST_F(AutomationCommandsTest, BackupSchedulesRoundTripAndBadNumbersAreArgumentErrors) {
  EXPECT_EQ(call("get_backup_schedules", "{}").value_or("?"), "[]");
  EXPECT_TRUE(std::filesystem::is_directory(data()));
  EXPECT_FALSE(std::filesystem::exists(data() / "backup_schedules.json"));

  // Saving answers the schedule's id as a JSON string.
  EXPECT_EQ(call("save_backup_schedule", std::string(R"({"schedule":)") + kSchedule + "}").value_or("?"), "\"b1\"");
  const std::string stored =
      R"([{"id":"b1","source_path":"/media/DJ","destination_path":"/media/Backup","frequency":"monthly",)"
      R"("day":null,"hour":4294967295,"enabled":false,"last_run":null,"created_at":"2025-03-01T10:00:00.000Z"}])";
  EXPECT_EQ(call("get_backup_schedules", "{}").value_or("?"), stored);

  const std::string bytes = testing::read_test_file(data() / "backup_schedules.json");
  // Each text replaces the ten characters of 4294967295: negative, fractional, one past the 32-bit
  // limit and a quoted string are all refused as errors in the schedule argument, so the file
  // keeps its bytes.
  for (const char* hour : {"-1", "7.5", "4294967296", "\"3\""}) {
    SCOPED_TRACE(hour);
    std::string schedule = kSchedule;
    schedule.replace(schedule.find("4294967295"), 10, hour);
    Result<std::string> refused = call("save_backup_schedule", R"({"schedule":)" + schedule + "}");
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().starts_with("invalid args `schedule` for command `save_backup_schedule`: "))
        << refused.error();
  }
  EXPECT_EQ(testing::read_test_file(data() / "backup_schedules.json"), bytes);
  EXPECT_EQ(call("remove_backup_schedule", R"({"id":"b1"})").value_or("?"), "\"Removed\"");
  EXPECT_EQ(call("get_backup_schedules", "{}").value_or("?"), "[]");
}

TEST_F(AutomationCommandsTest, ScheduledScansAreStoredAsSentWithTheirScheduleObject) {
  EXPECT_EQ(call("get_scheduled_scans", "{}").value_or("?"), "[]");
  // Unlike backup schedules, listing scans leaves the data folder uncreated.
  EXPECT_FALSE(std::filesystem::exists(data()));
  const std::string scan = R"({"id":"s1","drive_path":"/media/DJ","drive_name":"DJ",)"
                           R"("schedule":{"Daily":{"hour":7,"day":3}},"enabled":true,"created_at":"t"})";
  EXPECT_EQ(call("add_scheduled_scan", R"({"scan":)" + scan + "}").value_or("?"), "\"s1\"");
  // The extra day inside Daily is dropped, and last_run and next_run are added as null.
  EXPECT_EQ(call("get_scheduled_scans", "{}").value_or("?"),
            R"([{"id":"s1","drive_path":"/media/DJ","drive_name":"DJ","schedule":{"Daily":{"hour":7}},)"
            R"("enabled":true,"last_run":null,"next_run":null,"created_at":"t"}])");
  // A schedule sent as a bare string is refused as an argument error for scan.
  Result<std::string> refused =
      call("add_scheduled_scan", R"({"scan":{"id":"s2","drive_path":"/","drive_name":"x","schedule":"Daily",)"
                                 R"("enabled":true,"created_at":"t"}})");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().starts_with("invalid args `scan` for command `add_scheduled_scan`: ")) << refused.error();
  EXPECT_EQ(call("remove_scheduled_scan", R"({"id":"s1"})").value_or("?"), "\"Removed\"");
}

TEST_F(AutomationCommandsTest, AWatchFolderIsAddedListedAndChecked) {
  const std::filesystem::path folder = home_ / "Incoming";
  testing::write_test_file(folder / "new.mp3", "abc");
  Result<std::string> added = call("add_watch_folder", R"({"path":")" + folder.string() + R"(","label":"In"})");
  ASSERT_OK(added);
  // The id is the 36 characters after "id":", the length of a UUID in text form.
  const std::size_t id_at = added->find("\"id\":\"") + 6;
  const std::string id = added->substr(id_at, 36);
  // Listing answers exactly the added record inside an array.
  EXPECT_EQ(call("get_watch_folders", "{}").value_or("?"), "[" + *added + "]");

  // This command takes the id under the argument name folderId.
  Result<std::string> check = call("check_watch_folder", R"({"folderId":")" + id + "\"}");
  ASSERT_OK(check);
  // Only the start and end are compared because detected_at comes from the file's modification
  // time, which this test does not set.
  EXPECT_TRUE(check->starts_with(R"({"path":")" + folder.string() + R"(","new_files":[{"filename":"new.mp3","path":")" +
                                 (folder / "new.mp3").string() +
                                 R"(","size_bytes":3,"extension":"mp3","detected_at":")"))
      << *check;
  EXPECT_TRUE(check->ends_with(R"("}],"total_new":1})")) << *check;
  // An unknown id is refused with the plain not-found message.
  EXPECT_ERR(call("check_watch_folder", R"({"folderId":"nope"})"), "Watch folder not found");
}

}  // namespace
}  // namespace velmaris::commands
