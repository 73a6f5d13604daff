/*
 * Tests the scheduled-scan store, where adding appends a record without removing same-id ones and
 * removing drops every record with the given id. A schedule is a JSON object with exactly one key,
 * Daily, Weekly or Monthly, whose body must hold its required fields as unsigned 32-bit integers;
 * unknown fields in the body are dropped. A store that is empty, malformed or not UTF-8 fails
 * every command and is never overwritten.
 */
#include "automation/scheduled_scans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::automation {
namespace {

using testing::read_test_file;
using testing::write_test_file;

// Defaults to a weekly schedule for day 1 at hour 9, enabled, with no last or next run; only the
// id and the schedule vary.
ScheduledScan scan(const std::string& id, ScanSchedule schedule = scan_schedule::Weekly{1, 9}) {
  return ScheduledScan{id, "/media/DJ", "DJ", std::move(schedule), true, std::nullopt, std::nullopt, "t0"};
}

class ScheduledScansTest : public ::testing::Test {
 protected:
  testing::TempFolder temp_;
  const std::filesystem::path store_ = temp_ / ".velmaris" / "scheduled_scans.json";
  fs::FaultInjectingFileSystem file_system_;
};

TEST_F(ScheduledScansTest, AddKeepsEveryRecordAndRemoveTakesAllOfOneId) {
  // Loading with no store gives an empty list and creates neither the file nor its data folder.
  EXPECT_EQ(load_scheduled_scans(file_system_, store_).value(), std::vector<ScheduledScan>{});
  EXPECT_FALSE(std::filesystem::exists(temp_ / ".velmaris"));

  Result<std::string> added = add_scheduled_scan(file_system_, store_, scan("s", scan_schedule::Daily{7}));
  ASSERT_OK(added);
  EXPECT_EQ(*added, "s");
  ASSERT_OK(add_scheduled_scan(file_system_, store_, scan("t")));
  // The second "s" is appended rather than replacing the first, so three records are stored.
  ASSERT_OK(add_scheduled_scan(file_system_, store_, scan("s", scan_schedule::Monthly{15, 0})));
  EXPECT_EQ(load_scheduled_scans(file_system_, store_)->size(), 3u);

  // Removing "s" takes both "s" records and leaves "t", whose schedule is written as an object
  // nested under its variant name.
  Result<std::string> removed = remove_scheduled_scan(file_system_, store_, "s");
  ASSERT_OK(removed);
  EXPECT_EQ(*removed, "Removed");
  EXPECT_EQ(read_test_file(store_),
            "[\n  {\n    \"id\": \"t\",\n    \"drive_path\": \"/media/DJ\",\n    \"drive_name\": \"DJ\",\n"
            "    \"schedule\": {\n      \"Weekly\": {\n        \"day\": 1,\n        \"hour\": 9\n      }\n    },\n"
            "    \"enabled\": true,\n    \"last_run\": null,\n    \"next_run\": null,\n    \"created_at\": \"t0\"\n"
            "  }\n]");

  const std::string before = read_test_file(store_);
  // Removing an id that matches nothing writes the same bytes back.
  ASSERT_OK(remove_scheduled_scan(file_system_, store_, "nobody"));
  EXPECT_EQ(read_test_file(store_), before);
}

TEST_F(ScheduledScansTest, RemovingWithoutAStoreWritesAnEmptyList) {
  // With no store, removing still succeeds and writes an empty array.
  ASSERT_OK(remove_scheduled_scan(file_system_, store_, "x"));
  EXPECT_EQ(read_test_file(store_), "[]");
}

TEST_F(ScheduledScansTest, ScheduleIsReadStrictly) {
  struct Case {
    const char* json;
    const char* written;  // "" when the record is refused
  };
  // Accepted schedules are written back with day before hour, whatever order they came in, and
  // Monthly accepts the largest 32-bit unsigned day; a bare string, a lower-case tag, a missing
  // day, two tags or none, and a negative, fractional or too-large hour are all refused.
  const Case cases[] = {
      {R"({"Daily":{"hour":7,"day":3}})", R"({"Daily":{"hour":7}})"},
      {R"({"Weekly":{"day":1,"hour":9}})", R"({"Weekly":{"day":1,"hour":9}})"},
      {R"({"Monthly":{"hour":0,"day":4294967295}})", R"({"Monthly":{"day":4294967295,"hour":0}})"},
      {R"("Daily")", ""},
      {R"({"daily":{"hour":7}})", ""},
      {R"({"Weekly":{"hour":7}})", ""},
      {R"({"Daily":{"hour":7},"Weekly":{"day":1,"hour":7}})", ""},
      {R"({})", ""},
      {R"({"Daily":{"hour":-1}})", ""},
      {R"({"Daily":{"hour":4294967296}})", ""},
      {R"({"Daily":{"hour":7.5}})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Result<ScanSchedule> schedule = json::read_text<ScanSchedule>(c.json);
    // An empty expected text marks a case that must fail to read.
    if (*c.written == '\0') {
      EXPECT_FALSE(schedule.has_value());
    } else {
      ASSERT_OK(schedule);
      EXPECT_EQ(json::write_compact(*schedule), c.written);
    }
  }
}

TEST_F(ScheduledScansTest, StoreFaultsFailEveryCommandAndAreNeverOverwritten) {
  for (const std::string& bytes : {std::string(""), std::string("[{}]"), std::string("[\"\xff\"]")}) {
    SCOPED_TRACE(bytes);
    write_test_file(store_, bytes);
    // Empty text and a record lacking its fields are parse errors, while bytes that are not UTF-8
    // come back as a read error here, where the backup store reported a parse error.
    const char* prefix = bytes.find('\xff') != std::string::npos ? "Read error: " : "Parse error: ";
    EXPECT_TRUE(load_scheduled_scans(file_system_, store_).error().starts_with(prefix));
    EXPECT_TRUE(add_scheduled_scan(file_system_, store_, scan("a")).error().starts_with(prefix));
    EXPECT_TRUE(remove_scheduled_scan(file_system_, store_, "a").error().starts_with(prefix));
    EXPECT_EQ(read_test_file(store_), bytes);
  }
}

}  // namespace
}  // namespace velmaris::automation
