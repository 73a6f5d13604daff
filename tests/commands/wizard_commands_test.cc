/*
 * Drives the cleanup wizard commands through the fixture on a Drive folder below HOME. It checks
 * the order of the survey's keys, moving loose files and undoing the move, renaming folders and
 * the renames that are refused, and listing format files. The helper answer collapses success and
 * rejection into one string: successful string answers arrive JSON-quoted, and rejections arrive
 * as bare text. One test holds the drive's lock from another process and runs commands on a
 * one-worker dispatch harness. It shows that waiting renames give up after a short wait and never
 * block other commands.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "commands/command_test_fixture.h"
#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "organize/wizard/wizard_records.h"
#include "profiles/activity_log.h"
#include "support/assert_ok.h"
#include "support/held_lock.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

using velmaris::testing::read_test_file;
using velmaris::testing::write_test_file;

// The cleanup wizard's commands as the page calls them, on a drive folder
// below the test's HOME.
class WizardCommandsTest : public CommandTest {
 protected:
  // The fixture's own set-up runs first, and only then is the drive folder created under the
  // test's HOME.
  void SetUp() override {
    CommandTest::SetUp();
    std::filesystem::create_directories(drive_);
  }
  // The result is a bare "drivePath" member with no braces, so callers splice it into their own
  // argument objects. The path is inserted as-is.
  std::string drive_arg() const { return R"("drivePath":")" + drive_.string() + R"(")"; }
  std::string at(const std::string& relative) const { return (drive_ / relative).string(); }
  // The answer, or the rejection text.
  std::string answer(std::string_view name, std::string args) {
    Result<std::string> result = call(name, std::move(args));
    // Returning the error text in place of a value lets one EXPECT_EQ compare either outcome.
    return result ? *result : result.error();
  }

  const std::filesystem::path drive_ = home_ / "Drive";
};

TEST_F(WizardCommandsTest, TheSurveyReachesThePageInDeclarationOrder) {
  write_test_file(drive_ / "song.mp3", "abc");
  // With includeSpeedTest false, the survey's speed_test member is null, as checked below.
  Result<std::string> answer = call("run_wizard_scan", "{" + drive_arg() + R"(,"includeSpeedTest":false})");
  ASSERT_OK(answer);
  Result<json::Value> value = json::parse(*answer);
  ASSERT_OK(value);
  std::vector<std::string> keys;
  // Collecting keys in parsed order checks the order in which members are written, not just that
  // they are present.
  for (const json::Member& member : value->as_object()) keys.push_back(member.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"drive_path", "drive_name", "total_files", "total_size_bytes",
                                            "free_space_bytes", "junk", "loose_files", "folder_issues", "format_report",
                                            "speed_test", "undo_available"}));
  EXPECT_TRUE(value->find("speed_test")->is_null());
  // Nothing has been done on the drive yet, so there is nothing to undo.
  EXPECT_FALSE(value->find("undo_available")->as_bool());
  EXPECT_EQ(json::write_compact(*value->find("loose_files")),
            R"({"files":[{"filename":"song.mp3","path":")" + at("song.mp3") +
                R"(","size_bytes":3,"extension":"mp3","suggested_folder":"Audio"}],"total_count":1,"total_bytes":3})");
}

TEST_F(WizardCommandsTest, LooseFilesComeBackWholeAndAreMovedAndUndone) {
  write_test_file(drive_ / "song.mp3", "abc");
  const std::string file = R"({"filename":"song.mp3","path":")" + at("song.mp3") +
                           R"(","size_bytes":3,"extension":"mp3","suggested_folder":"Audio"})";
  // The file object repeats the survey's loose-file entry in full. A partial entry is rejected
  // further down.
  Result<std::string> moved = call("wizard_move_loose_files", "{" + drive_arg() + R"(,"files":[)" + file + "]}");
  ASSERT_OK(moved);
  EXPECT_EQ(
      *moved,
      R"({"action":"move_loose_files","items_processed":1,"bytes_freed":3,"errors":[],"details":["song.mp3 → Audio"]})");
  EXPECT_EQ(read_test_file(drive_ / "Audio" / "song.mp3"), "abc");
  // The move adds exactly one entry to the activity log, which is read with a limit of 5.
  EXPECT_EQ(
      profiles::read_activity_log(fs::PosixFileSystem::instance(), home_ / ".velmaris" / "activity_log.json", 5).size(),
      1u);

  // The first undo answers with a quoted string naming the restored path. The second finds nothing
  // left and is rejected, so its text comes back unquoted.
  EXPECT_EQ(answer("wizard_undo_last", "{" + drive_arg() + "}"), "\"Undone: move → " + at("song.mp3") + "\"");
  EXPECT_EQ(read_test_file(drive_ / "song.mp3"), "abc");
  EXPECT_EQ(answer("wizard_undo_last", "{" + drive_arg() + "}"), "Nothing to undo");

  Result<std::string> incomplete =
      call("wizard_move_loose_files", "{" + drive_arg() + R"(,"files":[{"filename":"a","path":"/a"}]})");
  ASSERT_FALSE(incomplete.has_value());
  EXPECT_EQ(incomplete.error(),
            "invalid args `files` for command `wizard_move_loose_files`: missing field `size_bytes`");
}

TEST_F(WizardCommandsTest, RenameAnswersWithTheNewPathOrItsRefusal) {
  std::filesystem::create_directories(drive_ / "Old Name ");
  // Renaming "Old Name " to "Old Name" answers with the new path as a JSON string.
  EXPECT_EQ(answer("wizard_rename_folder",
                   "{" + drive_arg() + R"(,"oldPath":")" + at("Old Name ") + R"(","newName":"Old Name"})"),
            "\"" + at("Old Name") + "\"");
  EXPECT_EQ(answer("wizard_rename_folder", "{" + drive_arg() + R"(,"oldPath":")" + at("gone") + R"(","newName":"x"})"),
            "Folder not found");
  // ".." is refused as a name because it is not a plain name.
  EXPECT_EQ(
      answer("wizard_rename_folder", "{" + drive_arg() + R"(,"oldPath":")" + at("Old Name") + R"(","newName":".."})"),
      "Not a plain name: ..");
  // The drive folder itself may not be renamed and counts as outside the drive.
  EXPECT_EQ(answer("wizard_rename_folder", "{" + drive_arg() + R"(,"oldPath":")" + drive_.string() + R"(","newName":"x"})"),
            "Outside the drive: " + drive_.string());
}

// Another process keeps the drive's lock (a long move from another window).
// With a short wait, a rename gives up with the busy text and changes
// nothing. With a wait longer than the test, renames waiting for the drive
// on a runtime of one worker hold no thread that other commands need:
// get_activity_log answers while none of them has.
TEST_F(WizardCommandsTest, RenamesWaitingForABusyDriveGiveUpInTimeAndStarveNoCommand) {
  using namespace std::chrono_literals;
  // Longer than any answer takes, however loaded the machine: only a hang
  // runs into it.
  constexpr auto kFailsafe = 60s;
  constexpr int kRenames = 8;
  auto rename_args = [&](int i) {
    return "{" + drive_arg() + R"(,"oldPath":")" + at("Folder " + std::to_string(i)) + R"(","newName":"Renamed )" +
           std::to_string(i) + R"("})";
  };
  for (int i = 0; i < kRenames; ++i) std::filesystem::create_directories(drive_ / ("Folder " + std::to_string(i)));
  // The snapshot lets the test confirm that the refused rename changed nothing.
  const auto before = velmaris::testing::tree_snapshot(drive_);
  {
    const velmaris::testing::LockHeldByAnotherProcess holder(drive_);
    ASSERT_TRUE(holder.held());
    // With a 20 ms wait for the drive lock, the rename gives up with the busy text instead of
    // blocking.
    const velmaris::testing::ScopedMachineLockWait short_wait(20ms);
    EXPECT_EQ(answer("wizard_rename_folder", rename_args(0)),
              "The drive is busy with another action: " + drive_.string() + "; try again");
  }
  EXPECT_EQ(velmaris::testing::tree_snapshot(drive_), before);
  // The refused rename also wrote no activity entry.
  EXPECT_EQ(answer("get_activity_log", "{}"), "[]");

  // From here, a rename waits far longer than the failsafe, so none can finish until the lock is
  // released.
  const velmaris::testing::ScopedMachineLockWait long_wait(2 * kFailsafe);
  std::atomic<int> renames_answered = 0;
  // Each promise is set once from its rename's answer callback, so the answers can be waited for
  // after the lock is released.
  std::vector<std::promise<Result<std::string>>> renamed(kRenames);
  std::promise<int> renames_answered_before_the_log;
  // Declared after the runtime, so that it lets go first whatever happens.
  ipc::testing::DispatchHarness one_worker({.worker_threads = 1});
  register_all_commands(one_worker.registry());
  velmaris::testing::LockHeldByAnotherProcess holder(drive_);
  ASSERT_TRUE(holder.held());
  for (int i = 0; i < kRenames; ++i) {
    // All eight renames are queued on the single worker while the lock is held by another process.
    ASSERT_TRUE(one_worker.dispatcher().dispatch_command("wizard_rename_folder", ipc::JsonArgs{rename_args(i)},
                                                         [&, i](Result<std::string> answer) {
                                                           ++renames_answered;
                                                           renamed[i].set_value(std::move(answer));
                                                         }));
  }
  // The log's callback records how many renames had answered by the time the log answered.
  ASSERT_TRUE(one_worker.dispatcher().dispatch_command(
      "get_activity_log", ipc::JsonArgs{"{}"},
      [&](Result<std::string>) { renames_answered_before_the_log.set_value(renames_answered); }));
  std::future<int> log = renames_answered_before_the_log.get_future();
  // If a waiting rename tied up the only worker, this wait would run out and the assertion would
  // fail.
  ASSERT_EQ(log.wait_for(kFailsafe), std::future_status::ready) << "get_activity_log waited for the renames";
  // Zero means the log answered while every rename was still waiting.
  EXPECT_EQ(log.get(), 0);

  // Releasing the lock lets every waiting rename finish, and each answers with its new path.
  holder.release();
  for (int i = 0; i < kRenames; ++i) {
    std::future<Result<std::string>> answer = renamed[i].get_future();
    ASSERT_EQ(answer.wait_for(kFailsafe), std::future_status::ready);
    EXPECT_EQ(answer.get(), "\"" + at("Renamed " + std::to_string(i)) + "\"");
  }
}

TEST_F(WizardCommandsTest, FormatFilesAreListedSorted) {
  write_test_file(drive_ / "b.WMA", "x");
  write_test_file(drive_ / "a" / "c.wma", "x");
  // The extension matches regardless of letter case, and the list is sorted by path, so a/c.wma
  // comes before b.WMA.
  EXPECT_EQ(answer("wizard_list_format_files", "{" + drive_arg() + R"(,"extension":"WMA"})"),
            R"([")" + at("a/c.wma") + R"(",")" + at("b.WMA") + R"("])");
}

}  // namespace
}  // namespace velmaris::commands
