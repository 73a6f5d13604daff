/*
 * Tests the drive booking store. add_schedule appends a booking and reports clashes,
 * remove_schedule drops bookings by id, and load_schedules and get_upcoming_gigs read the store
 * back. Each test points the commands at a store file inside a data folder that does not exist
 * yet, through a fault-injecting file system that can make chosen operations fail with a given
 * errno. Results are checked through the returned Result values and by reading the file's bytes
 * directly, so the exact pretty-printed layout is part of what is pinned. A clash is reported but
 * never blocks the append.
 */
#include "scheduler/gig_calendar.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::scheduler {
namespace {

using testing::read_test_file;
using testing::write_test_file;

// Builds a booking with a fixed DJ, hours, empty notes and creation stamp, so tests vary only the
// id, drive, date, status, event and venue. The defaults give a Scheduled booking for 'Event' at
// 'Venue'.
DriveSchedule booking(std::string id, std::string drive, std::string date,
                      ScheduleStatus status = ScheduleStatus::Scheduled, std::string event = "Event",
                      std::string venue = "Venue") {
  return DriveSchedule{.id = std::move(id),
                       .drive_name = std::move(drive),
                       .dj_name = "DJ",
                       .event_name = std::move(event),
                       .venue = std::move(venue),
                       .date = std::move(date),
                       .time_start = "20:00",
                       .time_end = "23:00",
                       .status = status,
                       .notes = "",
                       .created_at = "2025-07-01T10:00:00.000Z"};
}

// Each test gets a fresh temporary folder and its own fault-injecting file system, so faults set
// in one test never reach another.
class GigCalendarTest : public ::testing::Test {
 protected:
  // In a data folder that does not exist yet.
  std::filesystem::path store() const { return temp_ / ".velmaris" / "schedule.json"; }

  // Writes the bookings straight to disk in the pretty layout without going through add_schedule,
  // so a test can start from any content, including bookings that already clash.
  void store_bookings(const std::vector<DriveSchedule>& bookings) {
    write_test_file(store(), json::write_pretty(bookings));
  }

  // A failed load is recorded as a test failure and yields an empty list, so callers' size checks
  // fail plainly instead of dereferencing an error.
  std::vector<DriveSchedule> stored() {
    Result<std::vector<DriveSchedule>> loaded = load_schedules(file_system_, store());
    EXPECT_TRUE(loaded.has_value()) << loaded.error();
    return loaded ? *loaded : std::vector<DriveSchedule>{};
  }

  testing::TempFolder temp_;
  fs::FaultInjectingFileSystem file_system_;
};

// The first add must create the missing .velmaris folder. The expected text shows a two-space
// indent, fields in declaration order, the status as its enumerator name and no trailing newline;
// removing the only booking then leaves '[]'.
TEST_F(GigCalendarTest, FirstBookingCreatesTheDataFolderAndTheStoreInItsExactLayout) {
  Result<std::vector<ScheduleConflict>> conflicts =
      add_schedule(file_system_, store(), booking("b1", "KARAOKE A", "2025-07-04", ScheduleStatus::InProgress));
  ASSERT_OK(conflicts);
  EXPECT_TRUE(conflicts->empty());
  EXPECT_EQ(read_test_file(store()),
            "[\n"
            "  {\n"
            "    \"id\": \"b1\",\n"
            "    \"drive_name\": \"KARAOKE A\",\n"
            "    \"dj_name\": \"DJ\",\n"
            "    \"event_name\": \"Event\",\n"
            "    \"venue\": \"Venue\",\n"
            "    \"date\": \"2025-07-04\",\n"
            "    \"time_start\": \"20:00\",\n"
            "    \"time_end\": \"23:00\",\n"
            "    \"status\": \"InProgress\",\n"
            "    \"notes\": \"\",\n"
            "    \"created_at\": \"2025-07-01T10:00:00.000Z\"\n"
            "  }\n"
            "]");

  EXPECT_EQ(remove_schedule(file_system_, store(), "b1"), "Removed");
  EXPECT_EQ(read_test_file(store()), "[]");
}

// remove_schedule reports 'Removed' even when no id matches, and it still writes the store,
// creating it when it is missing.
TEST_F(GigCalendarTest, RemovingUnknownIdStillWritesTheStore) {
  EXPECT_EQ(remove_schedule(file_system_, store(), "nobody"), "Removed");
  EXPECT_EQ(read_test_file(store()), "[]");

  // Written in another layout: rewritten in the store's own, same content.
  write_test_file(store(), json::write_compact(std::vector{booking("b1", "A", "2025-07-04")}));
  // A removal that matches nothing still re-serializes the store, so compact input comes back in
  // the pretty layout with the same booking.
  EXPECT_EQ(remove_schedule(file_system_, store(), "nobody"), "Removed");
  EXPECT_EQ(read_test_file(store()), json::write_pretty(std::vector{booking("b1", "A", "2025-07-04")}));
}

// A clash needs the same drive name and the same date string, both compared byte for byte, against
// a stored booking that is not Cancelled. Hours are ignored, a Completed booking still clashes,
// and the status of the added booking plays no part.
TEST_F(GigCalendarTest, ClashesAreSameDriveAndDateAsExactTextAndNotCancelled) {
  const std::string kDate = "2025-07-04";
  struct Case {
    const char* what;
    std::vector<DriveSchedule> stored;
    DriveSchedule added;
    std::vector<std::string> messages;
  };
  DriveSchedule afternoon = booking("s1", "KARAOKE A", kDate, ScheduleStatus::Scheduled, "Matinee", "Hall");
  afternoon.time_start = "14:00";
  afternoon.time_end = "16:00";
  const std::vector<Case> cases = {
      {"hours that do not overlap still clash",
       {afternoon},
       booking("n", "KARAOKE A", kDate),
       {"Drive 'KARAOKE A' is already scheduled for 'Matinee' at Hall on 2025-07-04"}},
      {"a cancelled booking never clashes",
       {booking("s1", "KARAOKE A", kDate, ScheduleStatus::Cancelled)},
       booking("n", "KARAOKE A", kDate),
       {}},
      {"a completed booking clashes",
       {booking("s1", "KARAOKE A", kDate, ScheduleStatus::Completed, "Done", "Bar")},
       booking("n", "KARAOKE A", kDate),
       {"Drive 'KARAOKE A' is already scheduled for 'Done' at Bar on 2025-07-04"}},
      {"letter case of the drive counts", {booking("s1", "karaoke a", kDate)}, booking("n", "KARAOKE A", kDate), {}},
      {"dates are text", {booking("s1", "KARAOKE A", "2025-7-4")}, booking("n", "KARAOKE A", kDate), {}},
      {"the new booking's own status plays no part",
       {booking("s1", "KARAOKE A", kDate, ScheduleStatus::InProgress)},
       booking("n", "KARAOKE A", kDate, ScheduleStatus::Cancelled),
       {"Drive 'KARAOKE A' is already scheduled for 'Event' at Venue on 2025-07-04"}},
      {"each clash in store order with its own message",
       {booking("s1", "KARAOKE A", kDate, ScheduleStatus::Scheduled, "First", "One"), booking("s2", "OTHER", kDate),
        booking("s3", "KARAOKE A", kDate, ScheduleStatus::Scheduled, "Second", "Two")},
       booking("n", "KARAOKE A", kDate),
       {"Drive 'KARAOKE A' is already scheduled for 'First' at One on 2025-07-04",
        "Drive 'KARAOKE A' is already scheduled for 'Second' at Two on 2025-07-04"}},
  };
  // Every case overwrites the same store file first, so no case sees another case's bookings.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_bookings(c.stored);
    Result<std::vector<ScheduleConflict>> conflicts = add_schedule(file_system_, store(), c.added);
    ASSERT_OK(conflicts);
    std::vector<std::string> messages;
    for (const ScheduleConflict& conflict : *conflicts) {
      messages.push_back(conflict.message);
      // Each conflict names the added drive and carries the added booking as 'conflicting'.
      // Comparing compact JSON checks every field of the booking at once.
      EXPECT_EQ(conflict.drive_name, c.added.drive_name);
      EXPECT_EQ(json::write_compact(conflict.conflicting), json::write_compact(c.added));
    }
    EXPECT_EQ(messages, c.messages);
    // Appended whatever clashed.
    std::vector<DriveSchedule> expected = c.stored;
    expected.push_back(c.added);
    EXPECT_EQ(read_test_file(store()), json::write_pretty(expected));
  }
}

// An identical booking added again is not refused. It is appended and clashes with itself, so
// 'existing' and 'conflicting' serialize the same; removal by id then drops both copies, leaving 3
// - 2 = 1 booking, b2.
TEST_F(GigCalendarTest, SameBookingTwiceIsStoredTwiceAndRemovedTogether) {
  const DriveSchedule gig = booking("b1", "A", "2025-07-04");
  ASSERT_OK(add_schedule(file_system_, store(), gig));
  ASSERT_OK(add_schedule(file_system_, store(), booking("b2", "B", "2025-07-04")));
  Result<std::vector<ScheduleConflict>> again = add_schedule(file_system_, store(), gig);
  ASSERT_OK(again);
  ASSERT_EQ(again->size(), 1u);
  EXPECT_EQ(json::write_compact((*again)[0].existing), json::write_compact((*again)[0].conflicting));
  EXPECT_EQ(stored().size(), 3u);

  EXPECT_EQ(remove_schedule(file_system_, store(), "b1"), "Removed");
  const std::vector<DriveSchedule> left = stored();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, "b2");
}

// Every command refuses a store it cannot read and leaves it byte for byte.
TEST_F(GigCalendarTest, DamagedStoreIsRefusedByEveryCommandAndNeverRewritten) {
  // Each damaged store is derived from one valid store: the notes line is dropped, a second id
  // field is inserted before drive_name, or the status is renamed to a value the enum lacks.
  const std::string whole = json::write_pretty(std::vector{booking("b1", "A", "2025-07-04")});
  std::string without_notes = whole;
  without_notes.erase(without_notes.find("    \"notes\": \"\",\n"), std::string("    \"notes\": \"\",\n").size());
  std::string repeated_id = whole;
  repeated_id.insert(repeated_id.find("    \"drive_name\""), "    \"id\": \"b2\",\n");
  std::string unknown_status = whole;
  // The length 9 is that of 'Scheduled'. The first match is the status value because no other
  // field of this booking contains that word.
  unknown_status.replace(unknown_status.find("Scheduled"), 9, "Postponed");
  struct Case {
    std::string bytes;
    std::string error_start;
  };
  // Only the start of each error is checked. The cases cover text after the closing bracket, an
  // object where an array is expected, and a byte that is not valid UTF-8, which fails at the read
  // rather than the parse.
  const std::vector<Case> cases = {
      {without_notes, "Parse error: missing field `notes`"},
      {repeated_id, "Parse error: duplicate field `id`"},
      {unknown_status, "Parse error: unknown variant `Postponed`"},
      {whole + " []",
       "Parse error: parse error at line 15, column 3: syntax error while parsing value - unexpected '['"},
      {"{}", "Parse error: invalid type: map, expected a sequence"},
      {"[\"\xff\"]", "Read error: stream did not contain valid UTF-8"},
  };
  // Each case expects the read to fail, so the clock's date never affects an outcome; it only lets
  // get_upcoming_gigs be called.
  const FixedClock clock(std::chrono::sys_days(std::chrono::year(2025) / 7 / 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    write_test_file(store(), c.bytes);
    // All four commands must report an error with the same prefix for a given damaged store.
    const auto refuses = [&](const std::string& error) { EXPECT_TRUE(error.starts_with(c.error_start)) << error; };
    Result<std::vector<ScheduleConflict>> added = add_schedule(file_system_, store(), booking("n", "A", "2025-07-04"));
    ASSERT_FALSE(added.has_value());
    refuses(added.error());
    Result<std::string> removed = remove_schedule(file_system_, store(), "b1");
    ASSERT_FALSE(removed.has_value());
    refuses(removed.error());
    Result<std::vector<DriveSchedule>> listed = load_schedules(file_system_, store());
    ASSERT_FALSE(listed.has_value());
    refuses(listed.error());
    Result<std::vector<DriveSchedule>> upcoming = get_upcoming_gigs(file_system_, store(), clock, 7);
    ASSERT_FALSE(upcoming.has_value());
    refuses(upcoming.error());
    // Neither the failed add nor the failed remove may leave different bytes behind.
    EXPECT_EQ(read_test_file(store()), c.bytes);
  }
}

// A folder at the store path and a denied read both surface as read errors. Only a path that does
// not exist counts as an empty store.
TEST_F(GigCalendarTest, OnlyAMissingStoreReadsAsEmpty) {
  std::filesystem::create_directories(store());  // a folder where the store should be
  Result<std::vector<DriveSchedule>> listed = load_schedules(file_system_, store());
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error(), "Read error: Is a directory (os error 21)");
  // The folder is removed so that, in the next step, the injected fault alone causes the failure.
  std::filesystem::remove(store());

  // The fault applies only to reads of this path. Because the add fails while reading, the store
  // file is never created.
  file_system_.fail_path(fs::FsOp::kReadFile, store(), EACCES);
  EXPECT_ERR(add_schedule(file_system_, store(), booking("n", "A", "2025-07-04")),
             "Read error: Permission denied (os error 13)");
  EXPECT_FALSE(std::filesystem::exists(store()));
}

// With every rename failing, add and remove both return a write error instead of a conflict list
// or 'Removed', and the store's bytes still match the snapshot taken before.
TEST_F(GigCalendarTest, FailedWriteKeepsTheOldStoreAndReturnsNoConflicts) {
  store_bookings({booking("b1", "A", "2025-07-04")});
  const std::string before = read_test_file(store());
  file_system_.fail_always(fs::FsOp::kRename, ENOSPC);
  EXPECT_ERR(add_schedule(file_system_, store(), booking("b2", "A", "2025-07-04")),
             "Write error: No space left on device (os error 28)");
  EXPECT_ERR(remove_schedule(file_system_, store(), "b1"), "Write error: No space left on device (os error 28)");
  EXPECT_EQ(read_test_file(store()), before);
}

// Fifty threads add bookings to one store through one file system object at the same time. Every
// id must survive, so no add may overwrite another thread's appended booking.
TEST_F(GigCalendarTest, ParallelBookingsAreAllKept) {
  constexpr int kBookings = 50;
  std::vector<std::thread> threads;
  for (int i = 0; i < kBookings; ++i) {
    threads.emplace_back([this, i] {
      EXPECT_OK(add_schedule(file_system_, store(), booking("b" + std::to_string(i), "A", "2025-07-04")));
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> ids;
  for (const DriveSchedule& kept : stored()) ids.push_back(kept.id);
  // Both sides are sorted because thread scheduling, not the loop, decides the order in which
  // bookings land in the store.
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> expected;
  for (int i = 0; i < kBookings; ++i) expected.push_back("b" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
}

}  // namespace
}  // namespace velmaris::scheduler
