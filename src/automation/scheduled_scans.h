#pragma once

// Scheduled scans: the user's wish to have a drive scanned again every day,
// week or month at a given hour. They are only stored, listed and removed;
// nothing in the application runs them.
//
// Stored format, `scheduled_scans.json` in the data folder (list_store.h):
// a JSON array of ScheduledScan in the order of adding, for example
//
//   [
//     {
//       "id": "s1",
//       "drive_path": "/media/DJ",
//       "drive_name": "DJ",
//       "schedule": {
//         "Weekly": {
//           "day": 1,
//           "hour": 9
//         }
//       },
//       "enabled": true,
//       "last_run": null,
//       "next_run": null,
//       "created_at": "2025-03-01T10:00:00.000Z"
//     }
//   ]
//
// The schedule is an object of exactly one key, the variant's name
// (case-sensitive), holding both of its fields; other keys inside it are
// dropped, a bare name ("Daily") is refused. last_run and next_run may be
// absent (null); every other field is required. Records are kept exactly as
// the interface sends them: no ids are made and no fields checked.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {
namespace scan_schedule {

struct Daily {
  std::uint32_t hour = 0;
  friend bool operator==(const Daily&, const Daily&) = default;
};
VELMARIS_RECORD(Daily, hour);

struct Weekly {
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  friend bool operator==(const Weekly&, const Weekly&) = default;
};
VELMARIS_RECORD(Weekly, day, hour);

struct Monthly {
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  friend bool operator==(const Monthly&, const Monthly&) = default;
};
VELMARIS_RECORD(Monthly, day, hour);

}  // namespace scan_schedule

VELMARIS_VARIANT(ScanSchedule, (scan_schedule::Daily, "Daily"), (scan_schedule::Weekly, "Weekly"),
                 (scan_schedule::Monthly, "Monthly"));

struct ScheduledScan {
  std::string id;
  std::string drive_path;
  std::string drive_name;
  ScanSchedule schedule;
  bool enabled = false;
  std::optional<std::string> last_run;
  std::optional<std::string> next_run;
  std::string created_at;
  friend bool operator==(const ScheduledScan&, const ScheduledScan&) = default;
};
VELMARIS_RECORD(ScheduledScan, id, drive_path, drive_name, schedule, enabled, last_run, next_run, created_at);

}  // namespace velmaris

namespace velmaris::automation {

// `scheduled_scans.json` in the data folder. Creates nothing.
std::filesystem::path scheduled_scans_path();

// The stored list (list_store.h: missing is empty; "Read error: {}",
// "Parse error: {}").
[[nodiscard]] Result<std::vector<ScheduledScan>> load_scheduled_scans(fs::FileSystem& file_system,
                                                                      const std::filesystem::path& store);
// Replaces the store with `scans`, creating the data folder when missing;
// "Write error: {}".
[[nodiscard]] Status save_scheduled_scans(fs::FileSystem& file_system, const std::filesystem::path& store,
                                          const std::vector<ScheduledScan>& scans);

// Appends `scan` unchanged (an id already stored, or an empty one, included)
// and returns its id. Fails with the load or save texts; nothing is written
// then.
[[nodiscard]] Result<std::string> add_scheduled_scan(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                     const ScheduledScan& scan);

// Removes every record whose id is `id` (exact bytes) and rewrites the store,
// also when none matched (a missing store becomes "[]"). Returns "Removed".
[[nodiscard]] Result<std::string> remove_scheduled_scan(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                        std::string_view id);

}  // namespace velmaris::automation
