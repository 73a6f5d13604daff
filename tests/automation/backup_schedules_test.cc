/*
 * Tests the backup-schedule store, a JSON array file reached through a fault-injecting file
 * system. Saving drops every record with the same id and appends the new one at the end, removing
 * rewrites the file with the remaining records, and a missing file loads as an empty list. Stores
 * that cannot be read or parsed, and writes that fail, must leave the file byte for byte as it
 * was, so the tests compare file contents before and after each command.
 */
#include "automation/backup_schedules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::automation {
namespace {

using testing::read_test_file;
using testing::write_test_file;

// Builds a weekly schedule for day 1 with no last run and a fixed creation time; only the id and
// hour vary, so tests can tell records apart by id and see a replacement by its hour.
BackupSchedule schedule(const std::string& id, std::uint32_t hour = 3) {
  return BackupSchedule{id,   "/media/DJ",  "/media/Backup",           "weekly", 1, hour,
                        true, std::nullopt, "2025-03-01T10:00:00.000Z"};
}

class BackupSchedulesTest : public ::testing::Test {
 protected:
  // Returns the stored ids in file order, or one entry beginning "error: " when loading fails, so
  // a failure shows up as a mismatched vector instead of aborting the test.
  std::vector<std::string> stored_ids() {
    Result<std::vector<BackupSchedule>> schedules = load_backup_schedules(file_system_, store_);
    std::vector<std::string> ids;
    if (!schedules) return {"error: " + schedules.error()};
    for (const BackupSchedule& stored : *schedules) ids.push_back(stored.id);
    return ids;
  }

  testing::TempFolder temp_;
  const std::filesystem::path store_ = temp_ / ".velmaris" / "backup_schedules.json";
  // Every command goes through this file system so a test can make its writes fail, while the
  // read_test_file and write_test_file helpers touch the disk directly.
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(BackupSchedulesTest, ASavedScheduleReplacesItsIdAndMovesToTheEnd) {
  for (const char* id : {"a", "b", "c"}) ASSERT_OK(save_backup_schedule(file_system_, store_, schedule(id)));
  // Saving "a" again with hour 23 returns its id, drops the old "a" and appends the new one, so
  // the order goes from a, b, c to b, c, a.
  Result<std::string> saved = save_backup_schedule(file_system_, store_, schedule("a", 23));
  ASSERT_OK(saved);
  EXPECT_EQ(*saved, "a");
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(load_backup_schedules(file_system_, store_)->back().hour, 23u);

  // Removing the other two leaves only "a", so the exact pretty-printed form can be checked:
  // two-space indent, fields in declaration order, last_run written as null, and no newline after
  // the closing bracket.
  ASSERT_OK(remove_backup_schedule(file_system_, store_, "b"));
  ASSERT_OK(remove_backup_schedule(file_system_, store_, "c"));
  EXPECT_EQ(read_test_file(store_),
            "[\n  {\n    \"id\": \"a\",\n    \"source_path\": \"/media/DJ\",\n"
            "    \"destination_path\": \"/media/Backup\",\n    \"frequency\": \"weekly\",\n    \"day\": 1,\n"
            "    \"hour\": 23,\n    \"enabled\": true,\n    \"last_run\": null,\n"
            "    \"created_at\": \"2025-03-01T10:00:00.000Z\"\n  }\n]");
}

TEST_F(BackupSchedulesTest, RemovingRewritesTheStoreEvenWhenNothingMatches) {
  // With no store yet, removing an unknown id still succeeds, answers "Removed" and writes an
  // empty array.
  Result<std::string> removed = remove_backup_schedule(file_system_, store_, "x");
  ASSERT_OK(removed);
  EXPECT_EQ(*removed, "Removed");
  EXPECT_EQ(read_test_file(store_), "[]");

  ASSERT_OK(save_backup_schedule(file_system_, store_, schedule("a")));
  // The file is compared whole, so removing "A" must leave both the "a" record and its formatting
  // unchanged.
  const std::string before = read_test_file(store_);
  ASSERT_OK(remove_backup_schedule(file_system_, store_, "A"));  // ids compare exactly
  EXPECT_EQ(read_test_file(store_), before);
}

TEST_F(BackupSchedulesTest, DuplicateIdsInTheStoreAllGiveWayToTheSavedOne) {
  // The hand-written store holds "d" twice, leaves out day and last_run in both "d" records and
  // sets day to null in "e"; the loader must accept all of these.
  write_test_file(store_,
                  R"([{"id":"d","source_path":"1","destination_path":"2","frequency":"daily","hour":1,)"
                  R"("enabled":true,"created_at":"t"},)"
                  R"({"id":"e","source_path":"1","destination_path":"2","frequency":"daily","day":null,"hour":1,)"
                  R"("enabled":false,"last_run":"x","created_at":"t"},)"
                  R"({"id":"d","source_path":"3","destination_path":"4","frequency":"daily","hour":2,)"
                  R"("enabled":true,"created_at":"t"}])");
  // day and last_run absent read as null.
  EXPECT_EQ(load_backup_schedules(file_system_, store_)->front().day, std::nullopt);
  // Saving "d" drops both old "d" records and appends one, leaving e then d.
  ASSERT_OK(save_backup_schedule(file_system_, store_, schedule("d")));
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"e", "d"}));
}

TEST_F(BackupSchedulesTest, NoStoreListsEmptyAndCreatesOnlyTheDataFolder) {
  // With no store, listing gives an empty vector rather than an error and does not create the
  // file.
  EXPECT_EQ(stored_ids(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(store_));
}

TEST_F(BackupSchedulesTest, AStoreThatCannotBeReadListsEmptyButIsNeverReplaced) {
  struct Case {
    const char* label;
    std::string bytes;
    bool is_folder;
    const char* change_error;
  };
  // In both cases listing still gives an empty list, yet the change commands fail: bytes that are
  // not UTF-8 give a parse error, while a folder at the store path gives a read error.
  const std::vector<Case> cases = {
      {"not UTF-8", "[\"\xff\xfe\"]", false, "Parse error: "},
      {"a folder", "", true, "Read error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from a clean path, since the previous case may have left a folder or a file
    // there.
    std::filesystem::remove_all(store_);
    if (c.is_folder) {
      std::filesystem::create_directories(store_);
    } else {
      write_test_file(store_, c.bytes);
    }
    EXPECT_EQ(stored_ids(), std::vector<std::string>{});
    Result<std::string> saved = save_backup_schedule(file_system_, store_, schedule("a"));
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().starts_with(c.change_error)) << saved.error();
    Result<std::string> removed = remove_backup_schedule(file_system_, store_, "a");
    ASSERT_FALSE(removed.has_value());
    EXPECT_TRUE(removed.error().starts_with(c.change_error)) << removed.error();
    // A folder has no bytes to compare, so only the file case checks that the store is unchanged.
    if (!c.is_folder) {
      EXPECT_EQ(read_test_file(store_), c.bytes);
    }
  }
}

TEST_F(BackupSchedulesTest, AStoreThatDoesNotParseFailsEveryCommand) {
  // Empty text, an object, an array holding a non-record and trailing text after a valid array
  // each make load itself fail, unlike the non-UTF-8 store above, and none of them is rewritten by
  // save or remove.
  for (const std::string bytes : {"", "{}", "[1]", "[] x"}) {
    SCOPED_TRACE(bytes);
    write_test_file(store_, bytes);
    EXPECT_TRUE(load_backup_schedules(file_system_, store_).error().starts_with("Parse error: "));
    EXPECT_TRUE(save_backup_schedule(file_system_, store_, schedule("a")).error().starts_with("Parse error: "));
    EXPECT_TRUE(remove_backup_schedule(file_system_, store_, "a").error().starts_with("Parse error: "));
    EXPECT_EQ(read_test_file(store_), bytes);
  }
}

TEST_F(BackupSchedulesTest, AFailedWriteKeepsTheStore) {
  ASSERT_OK(save_backup_schedule(file_system_, store_, schedule("a")));
  const std::string before = read_test_file(store_);
  // From here every write fails with ENOSPC, so the save must report a write error and the file
  // from the first save must survive intact.
  file_system_.fail_always(fs::FsOp::kWrite, ENOSPC);
  Result<std::string> saved = save_backup_schedule(file_system_, store_, schedule("b"));
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().starts_with("Write error: ")) << saved.error();
  EXPECT_EQ(read_test_file(store_), before);
}

}  // namespace
}  // namespace velmaris::automation
