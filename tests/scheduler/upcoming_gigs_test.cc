/*
 * Tests the upcoming-gig window and the filter built on it. upcoming_window turns a time point and
 * a day count into two YYYY-MM-DD strings: today comes from the UTC date, and end falls that many
 * calendar days later, clamped at 9999-12-31. get_upcoming_gigs is then checked with a fixed clock
 * against a store of bookings with awkward dates, which are compared as text against that window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "scheduler/gig_calendar.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::scheduler {
namespace {

using namespace std::chrono;

// sys_days counts whole UTC days, so the hour, minute and second only move the time point within
// that day.
TimePoint utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0) {
  return sys_days(year(y) / month(m) / day(d)) + hours(hour) + minutes(minute) + seconds(second);
}

// Times just before midnight stay on their UTC date, and month, year and leap-day boundaries roll
// over. For example, 365 days after 2024-02-29 lands on 2025-02-28, because 2025 has no February
// 29.
TEST(UpcomingWindowTest, RunsFromTheUtcDateOverCalendarDays) {
  struct Case {
    TimePoint now;
    std::uint32_t days;
    const char* today;
    const char* end;
  };
  // 2912623 days after 2025-07-04 reach exactly 9999-12-31. Larger counts, up to the uint32
  // maximum, end on that same date.
  const Case cases[] = {
      {utc(2025, 7, 4, 0, 0, 0), 0, "2025-07-04", "2025-07-04"},
      {utc(2025, 7, 4, 23, 59, 59), 7, "2025-07-04", "2025-07-11"},
      {utc(2025, 1, 31, 12), 1, "2025-01-31", "2025-02-01"},
      {utc(2025, 12, 31, 23, 59, 59), 1, "2025-12-31", "2026-01-01"},
      {utc(2024, 2, 28, 23, 59, 59), 1, "2024-02-28", "2024-02-29"},
      {utc(2024, 2, 29), 1, "2024-02-29", "2024-03-01"},
      {utc(2023, 2, 28), 1, "2023-02-28", "2023-03-01"},
      {utc(2024, 2, 29), 365, "2024-02-29", "2025-02-28"},
      {utc(2025, 7, 4), 2912622, "2025-07-04", "9999-12-30"},
      {utc(2025, 7, 4), 2912623, "2025-07-04", "9999-12-31"},
      // Beyond the last four-digit year the window ends there.
      {utc(2025, 7, 4), 2912624, "2025-07-04", "9999-12-31"},
      {utc(2025, 7, 4), 4294967295u, "2025-07-04", "9999-12-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.today << " + " << c.days);
    const UpcomingWindow window = upcoming_window(c.now, c.days);
    EXPECT_EQ(window.today, c.today);
    EXPECT_EQ(window.end, c.end);
  }
}

// Only id, drive, date and status are set, since these cases turn only on date and status.
DriveSchedule dated(std::string id, std::string date, ScheduleStatus status = ScheduleStatus::Scheduled) {
  DriveSchedule booking{};
  booking.id = std::move(id);
  booking.drive_name = "A";
  booking.date = std::move(date);
  booking.status = status;
  return booking;
}

// A booking is kept when its date text lies between today and end inclusive and its status is not
// Cancelled, in store order. At 22:30 UTC on 2025-07-04, a one-day window runs from '2025-07-04'
// to '2025-07-05' and admits '2025-07-04 20:00', which sorts between them.
TEST(UpcomingGigsTest, KeepsTheWindowsBookingsThatAreNotCancelledInStoreOrder) {
  testing::TempFolder temp;
  const std::filesystem::path store = temp / "schedule.json";
  const FixedClock clock(utc(2025, 7, 4, 22, 30));
  // Before it exists, nothing is upcoming.
  Result<std::vector<DriveSchedule>> none = get_upcoming_gigs(fs::PosixFileSystem::instance(), store, clock, 7);
  ASSERT_OK(none);
  EXPECT_TRUE(none->empty());

  testing::write_test_file(store, json::write_pretty(std::vector{
                                      dated("jul10", "2025-07-10"),
                                      dated("yesterday", "2025-07-03"),
                                      dated("today", "2025-07-04"),
                                      dated("tonight 20:00", "2025-07-04 20:00"),
                                      dated("cancelled", "2025-07-05", ScheduleStatus::Cancelled),
                                      dated("completed", "2025-07-05", ScheduleStatus::Completed),
                                      dated("week end", "2025-07-11"),
                                      dated("after", "2025-07-12"),
                                      dated("not padded", "2025-7-5"),
                                      dated("far", "9999-12-31"),
                                  }));
  struct Case {
    std::uint32_t days;
    std::vector<std::string> ids;
  };
  // In the widest window, only the past booking and the cancelled one drop out.
  const Case cases[] = {
      {0, {"today"}},
      {1, {"today", "tonight 20:00", "completed"}},
      // "2025-7-5" sorts after "2025-07-11" as text.
      {7, {"jul10", "today", "tonight 20:00", "completed", "week end"}},
      {4294967295u, {"jul10", "today", "tonight 20:00", "completed", "week end", "after", "not padded", "far"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    Result<std::vector<DriveSchedule>> upcoming =
        get_upcoming_gigs(fs::PosixFileSystem::instance(), store, clock, c.days);
    ASSERT_OK(upcoming);
    std::vector<std::string> ids;
    for (const DriveSchedule& booking : *upcoming) ids.push_back(booking.id);
    EXPECT_EQ(ids, c.ids);
  }
}

}  // namespace
}  // namespace velmaris::scheduler
