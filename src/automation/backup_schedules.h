#pragma once

// Backup schedules: the user's wish to have one folder or drive copied to
// another at a regular time. They are only stored, listed and removed;
// nothing in the application runs them or sets last_run.
//
// Stored format, `backup_schedules.json` in the data folder: a JSON array of
// BackupSchedule in the order of saving (a saved schedule, new or replacing,
// goes to the end), pretty-printed with a two-space indent and no line feed
// after the closing bracket, rewritten whole and atomically under the
// store's lock:
//
//   [
//     {
//       "id": "a",
//       "source_path": "/media/DJ",
//       "destination_path": "/media/Backup",
//       "frequency": "weekly",
//       "day": 1,
//       "hour": 3,
//       "enabled": true,
//       "last_run": null,
//       "created_at": "2025-03-01T10:00:00.000Z"
//     }
//   ]
//
// day and last_run may be absent (null); every other field is required.
// Records are kept exactly as the interface sends them.
//
// A store that is missing, cannot be read or is not UTF-8 lists as empty.
// Only a missing one is replaced by a save or removal, though: one that
// exists but cannot be read may hold many schedules, so a change then fails
// and leaves it as it is.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct BackupSchedule {
  std::string id;
  std::string source_path;
  std::string destination_path;
  std::string frequency;
  std::optional<std::uint32_t> day;
  std::uint32_t hour = 0;
  bool enabled = false;
  std::optional<std::string> last_run;
  std::string created_at;
  friend bool operator==(const BackupSchedule&, const BackupSchedule&) = default;
};
VELMARIS_RECORD(BackupSchedule, id, source_path, destination_path, frequency, day, hour, enabled, last_run, created_at);

}  // namespace velmaris

namespace velmaris::automation {

// `backup_schedules.json` in the data folder. Creates the data folder and its
// missing parents on every call (a failure is ignored: the write that follows
// reports it).
std::filesystem::path backup_schedules_path();

// The stored schedules in store order; empty when the store is missing,
// cannot be read or is not UTF-8. Fails with "Parse error: {}" (the reader's
// text) when it is not one JSON array of schedules, an empty file included.
[[nodiscard]] Result<std::vector<BackupSchedule>> load_backup_schedules(fs::FileSystem& file_system,
                                                                        const std::filesystem::path& store);

// The store's text for `schedules`: pretty JSON, two-space indent, no line
// feed at the end, "[]" for none.
std::string serialize_backup_schedules(const std::vector<BackupSchedule>& schedules);

// Removes every stored schedule with `schedule.id` (exact bytes), appends
// `schedule` unchanged and rewrites the store; returns the id. Fails with
// "Parse error: {}", with "Read error: {}" (the OS text) when the store exists
// but cannot be read, with "Parse error: {}" when it is not UTF-8, and with
// "Write error: {}" (the OS text); the store is unchanged then.
[[nodiscard]] Result<std::string> save_backup_schedule(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                       const BackupSchedule& schedule);

// Removes every stored schedule whose id is `id` and rewrites the store, also
// when none matched (a missing store becomes "[]"). Returns "Removed". Fails
// as save_backup_schedule does.
[[nodiscard]] Result<std::string> remove_backup_schedule(fs::FileSystem& file_system,
                                                         const std::filesystem::path& store, std::string_view id);

}  // namespace velmaris::automation
