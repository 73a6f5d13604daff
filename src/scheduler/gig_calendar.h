#pragma once

// The gig calendar: bookings of drives for coming events, kept in
// `schedule.json` in the data folder (the layout and texts of gig_store.h),
// in the order they were added:
//
//   [
//     {
//       "id": "b1",
//       "drive_name": "KARAOKE A",
//       ...
//       "status": "Scheduled",
//       "notes": "",
//       "created_at": "2025-07-01T10:00:00.000Z"
//     }
//   ]
//
// The interface makes every booking whole; bookings are stored exactly as
// given and never stamped, completed, validated or changed in place. Dates
// and drive names are compared as exact text (bytes), so only dates written
// "YYYY-MM-DD" order correctly.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

// Only Cancelled has an effect: a cancelled booking never clashes and is
// never upcoming.
enum class ScheduleStatus { Scheduled, InProgress, Completed, Cancelled };
VELMARIS_ENUM(ScheduleStatus, Scheduled, InProgress, Completed, Cancelled);

// One booking.
struct DriveSchedule {
  std::string id;          // chosen by the interface; not checked for uniqueness
  std::string drive_name;  // compared exactly (letter case counts)
  std::string dj_name;
  std::string event_name;
  std::string venue;
  std::string date;        // compared as text; "YYYY-MM-DD" to take part in the upcoming window
  std::string time_start;  // stored and returned only
  std::string time_end;    // stored and returned only
  ScheduleStatus status = ScheduleStatus::Scheduled;
  std::string notes;       // empty when there is none
  std::string created_at;  // as the interface wrote it
};
VELMARIS_RECORD(DriveSchedule, id, drive_name, dj_name, event_name, venue, date, time_start, time_end, status, notes,
                created_at);

// A stored booking that clashes with a new one.
struct ScheduleConflict {
  std::string drive_name;     // the new booking's
  DriveSchedule existing;     // the stored booking
  DriveSchedule conflicting;  // the new booking
  std::string message;        // "Drive '{}' is already scheduled for '{}' at {} on {}"
};
VELMARIS_RECORD(ScheduleConflict, drive_name, existing, conflicting, message);

}  // namespace velmaris

namespace velmaris::scheduler {

// `schedule.json` in the data folder. Creates nothing.
std::filesystem::path schedule_path();

// The stored bookings in store order; empty when there is no store.
// Fails with the texts of gig_store.h.
[[nodiscard]] Result<std::vector<DriveSchedule>> load_schedules(fs::FileSystem& file_system,
                                                                const std::filesystem::path& store);

// Appends `entry` to the store whatever it clashes with (a booking with a
// stored id too) and returns one conflict per stored booking, in store
// order, of the same drive name and the same date that is not Cancelled
// (the new booking's own status plays no part). Creates the data folder and
// the store when missing. On any failure nothing is written and no conflicts
// are returned.
[[nodiscard]] Result<std::vector<ScheduleConflict>> add_schedule(fs::FileSystem& file_system,
                                                                 const std::filesystem::path& store,
                                                                 const DriveSchedule& entry);

// Removes every booking whose id equals `id` and rewrites the store, also when
// none matched (a missing store becomes "[]"). Returns "Removed".
[[nodiscard]] Result<std::string> remove_schedule(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                  const std::string& id);

// The first and last date, "YYYY-MM-DD", of the window that starts at the
// UTC date of `now` and ends `days` calendar days later. An end beyond
// 9999-12-31 is 9999-12-31: a five-digit year would sort before every
// booking as text, so a large `days` would hide them all.
struct UpcomingWindow {
  std::string today;
  std::string end;
};
UpcomingWindow upcoming_window(TimePoint now, std::uint32_t days);

// The bookings dated from today to `days` days later (upcoming_window of
// `clock`), compared as bytes, that are not Cancelled, in store order (not
// sorted by date). A date with more after the day ("2025-07-04 20:00") is
// greater than the day itself.
[[nodiscard]] Result<std::vector<DriveSchedule>> get_upcoming_gigs(fs::FileSystem& file_system,
                                                                   const std::filesystem::path& store,
                                                                   const Clock& clock, std::uint32_t days);

}  // namespace velmaris::scheduler
