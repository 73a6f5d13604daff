/*
 * Runs the sync commands through the fixture. The first test calls them with no sync recorded and
 * sends arguments that are missing or of the wrong type. The second test does a real dry run and
 * start that copy one four-byte file. It waits for the rsync child process to exit, then reads the
 * final progress and the resumable record, and clears the state. The third test shows that a
 * destination nested inside its source is refused by both the dry run and the start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "sync/rsync_children.h"
#include "sync/sync_state.h"

namespace velmaris::commands {
namespace {

// The sync commands as the page calls them, on the data folder of a fresh HOME.
class SyncCommandsTest : public CommandTest {};

// With no recorded sync, sync_get_resumable and sync_clear_state answer JSON null, while
// sync_check_progress and sync_resume fail with text.
TEST_F(SyncCommandsTest, NothingRecordedAnswersNullOrSaysSo) {
  EXPECT_EQ(call("sync_get_resumable", "{}"), "null");
  EXPECT_EQ(call("sync_clear_state", "{}"), "null");
  EXPECT_ERR(call("sync_check_progress", "{}"), "No active sync operation");
  EXPECT_ERR(call("sync_resume", "{}"), "No interrupted sync found to resume");
  EXPECT_ERR(
      call("sync_start", R"({"source":"/a"})"),
      "invalid args `destination` for command `sync_start`: command sync_start missing required key destination");
  // The source value is an integer, so argument parsing fails on its type before it checks the
  // destination.
  EXPECT_ERR(call("sync_dry_run", R"({"source":1,"destination":"/b"})"),
             "invalid args `source` for command `sync_dry_run`: invalid type: integer `1`, expected a string");
}

TEST_F(SyncCommandsTest, AStartRecordsTheSyncAndItsProgressReachesTheEnd) {
  testing::write_test_file(home_ / "source" / "a.mp3", "song");
  const std::string source = (home_ / "source").string();
  const std::string destination = (home_ / "destination").string();

  Result<std::string> dry_run =
      call("sync_dry_run", R"({"source":")" + source + R"(","destination":")" + destination + R"("})");
  ASSERT_OK(dry_run);
  // The single four-byte file "song" gives total_size_bytes 4, shown as "4.0 B".
  EXPECT_EQ(*dry_run, R"({"source":")" + source + R"(","destination":")" + destination +
                          R"(","files_to_transfer":1,"total_size_bytes":4,"total_size_display":"4.0 B",)"
                          R"("error_line_count":0,"error_lines":[]})");

  Result<std::string> started =
      call("sync_start", R"({"source":")" + source + R"(","destination":")" + destination + R"("})");
  ASSERT_OK(started);
  // The start answers with the recorded operation as JSON. Reading it back gives the id that is
  // used to wait for its child process.
  Result<SyncOperation> operation = json::read_text<SyncOperation>(*started);
  ASSERT_OK(operation);
  EXPECT_EQ(operation->status, SyncStatus::kRunning);
  // Waiting for the child to exit makes the progress read below final rather than partway through.
  EXPECT_EQ(sync::RsyncChildren::instance().wait_for_exit(operation->id).exit_code, 0);

  // Once the child has exited, the progress shows a completed status at 100 percent on a.mp3.
  EXPECT_EQ(call("sync_check_progress", "{}"),
            R"({"files_transferred":2,"files_skipped":0,"bytes_transferred":0,"current_file":"a.mp3",)"
            R"("status":"completed","current_file_percent":100,"error_lines":[],"error_line_count":0})");
  // The resumable record is exactly the start's answer.
  EXPECT_EQ(call("sync_get_resumable", "{}"), *started);
  EXPECT_EQ(call("sync_clear_state", "{}"), "null");
  // Clearing the state deletes active_sync.json from the data folder.
  EXPECT_FALSE(std::filesystem::exists(home_ / ".velmaris" / "active_sync.json"));
  EXPECT_EQ(testing::read_test_file(home_ / "destination" / "a.mp3"), "song");
}

TEST_F(SyncCommandsTest, ADestinationInsideItsSourceIsRefused) {
  testing::write_test_file(home_ / "small" / "a.mp3", "song");
  const std::string pair =
      R"({"source":")" + (home_ / "small").string() + R"(","destination":")" + (home_ / "small" / "backup").string();
  // The dry run and the start refuse the same pair with the same text.
  for (const char* command : {"sync_dry_run", "sync_start"}) {
    SCOPED_TRACE(command);
    EXPECT_ERR(call(command, pair + R"("})"),
               "The destination lies inside the source: " + (home_ / "small" / "backup").string());
  }
  EXPECT_EQ(call("sync_get_resumable", "{}"), "null");
  // The refused start records no sync, and the backup folder is never created.
  EXPECT_FALSE(std::filesystem::exists(home_ / "small" / "backup"));
}

}  // namespace
}  // namespace velmaris::commands
