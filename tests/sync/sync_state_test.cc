/*
 * Checks the round trip between save_sync_state and load_sync_state through the store file in the
 * fixture's fresh data folder. A missing store loads as an empty optional. A save writes every key
 * pretty-printed in a fixed order. Loading maps each status name, takes absent optional keys as
 * null, and skips keys it does not know. It refuses records that break the rules with a message
 * naming the cause, and leaves the file untouched when it does.
 */
#include "sync/sync_state.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

class SyncStateTest : public SyncTest {
 protected:
  // Bound to the process-wide POSIX file system, so every load and save here reads and writes the
  // real store() path under the fixture's temporary HOME.
  fs::FileSystem& file_system_ = fs::PosixFileSystem::instance();
};

// Sets every field a running sync carries but leaves total_files, total_bytes, completed_at and
// error unset, so the saved text must show them as null and the counters as 0.
SyncOperation running_operation() {
  SyncOperation operation;
  operation.id = "3f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c";
  operation.source = "/media/A";
  operation.destination = "/media/B/Music";
  operation.status = SyncStatus::kRunning;
  operation.pid = 4242;
  operation.log_path = "/home/dj/.velmaris/sync_logs/sync_3f2a9c1e.log";
  operation.started_at = "2026-03-05T21:14:07.123+01:00";
  operation.exit_status_path = "/home/dj/.velmaris/sync_logs/sync_3f2a9c1e.status";
  return operation;
}

TEST_F(SyncStateTest, SavesTheRecordPrettyWithEveryKeyInOrder) {
  // Before any save, the data folder holds no store, and that loads as success with an empty
  // optional rather than as an error.
  Result<std::optional<SyncOperation>> nothing = load_sync_state(file_system_);
  ASSERT_OK(nothing);
  EXPECT_FALSE(nothing->has_value());
  ASSERT_OK(save_sync_state(file_system_, running_operation()));
  // Two-space indentation, keys in declaration order, no trailing newline; an unset optional is
  // written as null, not left out.
  EXPECT_EQ(testing::read_test_file(store()),
            "{\n"
            "  \"id\": \"3f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c\",\n"
            "  \"source\": \"/media/A\",\n"
            "  \"destination\": \"/media/B/Music\",\n"
            "  \"status\": \"running\",\n"
            "  \"total_files\": null,\n"
            "  \"files_transferred\": 0,\n"
            "  \"bytes_transferred\": 0,\n"
            "  \"total_bytes\": null,\n"
            "  \"files_skipped\": 0,\n"
            "  \"pid\": 4242,\n"
            "  \"log_path\": \"/home/dj/.velmaris/sync_logs/sync_3f2a9c1e.log\",\n"
            "  \"started_at\": \"2026-03-05T21:14:07.123+01:00\",\n"
            "  \"completed_at\": null,\n"
            "  \"error\": null,\n"
            "  \"exit_status_path\": \"/home/dj/.velmaris/sync_logs/sync_3f2a9c1e.status\"\n"
            "}");
  Result<std::optional<SyncOperation>> loaded = load_sync_state(file_system_);
  ASSERT_OK(loaded);
  ASSERT_TRUE(loaded->has_value());
  // The pretty text reads back to a record equal to the one saved, so nothing is lost between the
  // two forms.
  EXPECT_EQ(**loaded, running_operation());
}

// A record written before `exit_status_path` existed reads with it null.
TEST_F(SyncStateTest, ReadsEveryStatusAndTakesMissingOptionalsAsNull) {
  // The seven status names the reader accepts, each with the enum value it must map to.
  const struct {
    std::string status;
    SyncStatus expected;
  } statuses[] = {
      {"pending", SyncStatus::kPending}, {"dry_run", SyncStatus::kDryRun},      {"running", SyncStatus::kRunning},
      {"paused", SyncStatus::kPaused},   {"completed", SyncStatus::kCompleted}, {"failed", SyncStatus::kFailed},
      {"resumed", SyncStatus::kResumed},
  };
  for (const auto& c : statuses) {
    SCOPED_TRACE(c.status);
    // Only the required keys are written; total_files, total_bytes, pid, started_at, completed_at,
    // error and exit_status_path are all absent.
    testing::write_test_file(store(), R"({"id":"i","source":"s","destination":"d","status":")" + c.status +
                                          R"(","files_transferred":1,"bytes_transferred":2,"files_skipped":3,)"
                                          R"("log_path":"l"})");
    Result<std::optional<SyncOperation>> loaded = load_sync_state(file_system_);
    ASSERT_OK(loaded);
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ((*loaded)->status, c.expected);
    // The compact rewrite puts each absent optional back as null in its fixed place, and the
    // status name comes out as it went in.
    EXPECT_EQ(json::write_compact(**loaded),
              R"({"id":"i","source":"s","destination":"d","status":")" + c.status +
                  R"(","total_files":null,"files_transferred":1,"bytes_transferred":2,"total_bytes":null,)"
                  R"("files_skipped":3,"pid":null,"log_path":"l","started_at":null,"completed_at":null,"error":null,)"
                  R"("exit_status_path":null})");
  }
}

// The five texts are an unknown status, a missing log_path, a negative counter, a pid one past the
// u32 range, and JSON cut off after its opening brace.
TEST_F(SyncStateTest, RefusesARecordThatBreaksTheReadingRulesAndLeavesItAlone) {
  const std::string head = R"({"id":"i","source":"s","destination":"d",)";
  const struct {
    std::string file;
    std::string error;
  } cases[] = {
      {head + R"("status":"stopped","files_transferred":0,"bytes_transferred":0,"files_skipped":0,"log_path":"l"})",
       "Failed to parse sync state: unknown variant `stopped`, expected one of `pending`, `dry_run`, `running`, "
       "`paused`, `completed`, `failed`, `resumed`"},
      {head + R"("status":"running","files_transferred":0,"bytes_transferred":0,"files_skipped":0})",
       "Failed to parse sync state: missing field `log_path`"},
      {head + R"("status":"running","files_transferred":-1,"bytes_transferred":0,"files_skipped":0,"log_path":"l"})",
       "Failed to parse sync state: invalid value: integer `-1`, expected u64"},
      {head + R"("status":"running","files_transferred":0,"bytes_transferred":0,"files_skipped":0,"log_path":"l",)"
              R"("pid":4294967296})",
       "Failed to parse sync state: invalid value: integer `4294967296`, expected u32"},
      {"{",
       "Failed to parse sync state: parse error at line 1, column 2: syntax error while parsing object key - "
       "unexpected end of input; expected string literal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testing::write_test_file(store(), c.file);
    EXPECT_ERR(load_sync_state(file_system_), c.error);
    // A failed load neither rewrites nor removes the store: the file still holds exactly the
    // refused text.
    EXPECT_EQ(testing::read_test_file(store()), c.file);
  }

  // With a folder where the store should be, the read itself fails and reports the OS error,
  // before any parsing.
  std::filesystem::remove(store());
  std::filesystem::create_directories(store());
  EXPECT_ERR(load_sync_state(file_system_), "Failed to read sync state: Is a directory (os error 21)");
}

TEST_F(SyncStateTest, AnUndeclaredKeyIsIgnoredAndGoneAfterTheNextSave) {
  testing::write_test_file(store(), R"({"id":"i","source":"s","destination":"d","status":"paused","note":"mine",)"
                                    R"("files_transferred":0,"bytes_transferred":0,"files_skipped":0,"log_path":"l"})");
  Result<std::optional<SyncOperation>> loaded = load_sync_state(file_system_);
  ASSERT_OK(loaded);
  ASSERT_TRUE(loaded->has_value());
  ASSERT_OK(save_sync_state(file_system_, **loaded));
  // The reader drops the unknown "note" key and the writer emits only declared fields, so one load
  // and save removes it from the file.
  EXPECT_EQ(testing::read_test_file(store()).find("note"), std::string::npos);
}

TEST_F(SyncStateTest, ASaveNeverCreatesTheDataFolder) {
  // Removing the whole data folder leaves the store's parent missing; the save fails with the OS
  // error and creates nothing.
  std::filesystem::remove_all(data());
  EXPECT_ERR(save_sync_state(file_system_, running_operation()),
             "Failed to write sync state: No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(data()));
}

}  // namespace
}  // namespace velmaris::sync
