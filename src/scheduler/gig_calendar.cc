/*
 * Keeps the gig calendar store through the load and update helpers of gig_store.h. Adding and
 * removing both hand the update helper a callback that edits the whole stored vector, and the
 * helper writes the result back. Conflicts are gathered inside that callback, so they only reach
 * the caller when the write succeeds. The upcoming query loads the store, builds a text date
 * window from the clock and filters the bookings in memory.
 */
#include "scheduler/gig_calendar.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "core/data_dir.h"
#include "scheduler/gig_store.h"

namespace velmaris::scheduler {
namespace {

// The two are compared as exact bytes, and only the stored booking's status is tested, so a
// Cancelled new entry still collects conflicts.
bool clashes(const DriveSchedule& stored, const DriveSchedule& entry) {
  return stored.drive_name == entry.drive_name && stored.date == entry.date &&
         stored.status != ScheduleStatus::Cancelled;
}

// Zero-padded to four, two and two digits so that dates sort correctly as text: 2025-07-04 gives
// "2025-07-04".
std::string date_text(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

}  // namespace

std::filesystem::path schedule_path() { return data_dir() / "schedule.json"; }

Result<std::vector<DriveSchedule>> load_schedules(fs::FileSystem& file_system, const std::filesystem::path& store) {
  return load_gig_store<DriveSchedule>(file_system, store);
}

Result<std::vector<ScheduleConflict>> add_schedule(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                   const DriveSchedule& entry) {
  std::vector<ScheduleConflict> conflicts;
  // The scan runs over the stored bookings before the push_back, so the new entry is never
  // compared with itself.
  Status updated = update_gig_store<DriveSchedule>(file_system, store, [&](std::vector<DriveSchedule>& stored) {
    for (const DriveSchedule& booking : stored) {
      if (!clashes(booking, entry)) continue;
      conflicts.push_back(
          ScheduleConflict{entry.drive_name, booking, entry,
                           fmt::format("Drive '{}' is already scheduled for '{}' at {} on {}", entry.drive_name,
                                       booking.event_name, booking.venue, booking.date)});
    }
    stored.push_back(entry);
  });
  // The conflicts gathered by the callback are dropped here, since nothing was written.
  if (!updated) return Err(std::move(updated.error()));
  return conflicts;
}

Result<std::string> remove_schedule(fs::FileSystem& file_system, const std::filesystem::path& store,
                                    const std::string& id) {
  Status updated = update_gig_store<DriveSchedule>(file_system, store, [&](std::vector<DriveSchedule>& stored) {
    // Every booking with a matching id goes; when none matches, the unchanged vector is still
    // written back.
    std::erase_if(stored, [&](const DriveSchedule& booking) { return booking.id == id; });
  });
  if (!updated) return Err(std::move(updated.error()));
  return std::string("Removed");
}

UpcomingWindow upcoming_window(TimePoint now, std::uint32_t days) {
  using std::chrono::sys_days;
  // Whole days since the epoch: a `now` on 2025-07-01 with days 7 gives "2025-07-01" to
  // "2025-07-08", both ends included.
  const sys_days today = std::chrono::floor<std::chrono::days>(now);
  constexpr sys_days kLast = std::chrono::year(9999) / std::chrono::December / 31;
  // Counted in 64 bits: today plus 2^32 days is far beyond what
  // year_month_day can hold.
  const std::int64_t end_count =
      std::min<std::int64_t>(today.time_since_epoch().count() + std::int64_t{days}, kLast.time_since_epoch().count());
  return UpcomingWindow{date_text(today), date_text(sys_days(std::chrono::days(end_count)))};
}

Result<std::vector<DriveSchedule>> get_upcoming_gigs(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                     const Clock& clock, std::uint32_t days) {
  Result<std::vector<DriveSchedule>> stored = load_schedules(file_system, store);
  if (!stored) return stored;
  const UpcomingWindow window = upcoming_window(clock.now(), days);
  // The bounds are compared as bytes, so a date like "2025-7-4" sorts wrongly and may be kept or
  // dropped.
  std::erase_if(*stored, [&](const DriveSchedule& booking) {
    return booking.date < window.today || booking.date > window.end || booking.status == ScheduleStatus::Cancelled;
  });
  return stored;
}

}  // namespace velmaris::scheduler
