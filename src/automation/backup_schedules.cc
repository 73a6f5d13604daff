/*
 * Keeps the backup schedules as one JSON array file. Every read goes through
 * read_stored_schedules, which turns a missing file into an empty list. It also notes why a file
 * that exists but is unreadable or not UTF-8 must not be overwritten. Every change goes through
 * change_schedules, which holds the store's lock across the read, the edit and the atomic rewrite,
 * so two saves through that lock cannot each miss the other's record.
 */
#include "automation/backup_schedules.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/data_dir.h"
#include "core/json/codec.h"
#include "core/store_file.h"
#include "core/store_lock.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::automation {
namespace {

// The stored list, and why a store that exists cannot be changed safely
// although it lists as empty.
struct StoredSchedules {
  std::vector<BackupSchedule> schedules;
  std::optional<std::string> unchangeable;
};

Result<StoredSchedules> read_stored_schedules(fs::FileSystem& file_system, const std::filesystem::path& store) {
  Result<std::optional<std::string>> bytes = read_store_file(file_system, store);
  // An unreadable store still loads as an empty list; only changes are refused, by the reason
  // recorded here.
  if (!bytes) return StoredSchedules{{}, fmt::format("Read error: {}", bytes.error())};
  if (!bytes->has_value()) return StoredSchedules{};
  const std::string& text = **bytes;
  Result<std::vector<BackupSchedule>> schedules = json::read_text<std::vector<BackupSchedule>>(text);
  // The check runs after parsing so that, when both fail, the parser's text is the reason; valid
  // JSON in bad UTF-8 gets the fixed text instead.
  if (!text::is_valid_utf8(text)) {
    const std::string reason = schedules ? "stream did not contain valid UTF-8" : schedules.error();
    return StoredSchedules{{}, fmt::format("Parse error: {}", reason)};
  }
  // Valid UTF-8 that is not a JSON array of schedules fails the load itself, not only later
  // changes.
  if (!schedules) return Err("Parse error: {}", schedules.error());
  return StoredSchedules{std::move(*schedules), std::nullopt};
}

// Under the store's lock: reads the list, applies `change`, writes it back.
template <class Change>
Status change_schedules(fs::FileSystem& file_system, const std::filesystem::path& store, Change&& change) {
  std::unique_lock<std::mutex> lock = lock_store(store);
  Result<StoredSchedules> stored = read_stored_schedules(file_system, store);
  if (!stored) return Err(std::move(stored.error()));
  // Writing here would replace a file that may hold many schedules with only the edited, empty
  // list.
  if (stored->unchangeable) return Err(std::move(*stored->unchangeable));
  std::forward<Change>(change)(stored->schedules);
  // Serializing the whole edited list means the rewrite carries every stored record, not only the
  // changed one.
  Status written = write_store_file_atomic(file_system, store, serialize_backup_schedules(stored->schedules));
  if (!written) return Err("Write error: {}", written.error());
  return Ok();
}

}  // namespace

std::filesystem::path backup_schedules_path() {
  const std::filesystem::path folder = data_dir();
  std::error_code ignored;  // the write that follows reports a missing folder
  std::filesystem::create_directories(folder, ignored);
  return folder / "backup_schedules.json";
}

Result<std::vector<BackupSchedule>> load_backup_schedules(fs::FileSystem& file_system,
                                                          const std::filesystem::path& store) {
  Result<StoredSchedules> stored = read_stored_schedules(file_system, store);
  if (!stored) return Err(std::move(stored.error()));
  return std::move(stored->schedules);
}

std::string serialize_backup_schedules(const std::vector<BackupSchedule>& schedules) {
  return json::write_pretty(schedules);
}

Result<std::string> save_backup_schedule(fs::FileSystem& file_system, const std::filesystem::path& store,
                                         const BackupSchedule& schedule) {
  Status saved = change_schedules(file_system, store, [&](std::vector<BackupSchedule>& schedules) {
    // Removing before appending moves a replaced schedule to the end: saving b over [a, b, c]
    // gives [a, c, b], and all duplicates of b's id go.
    std::erase_if(schedules, [&](const BackupSchedule& stored) { return stored.id == schedule.id; });
    schedules.push_back(schedule);
  });
  if (!saved) return Err(std::move(saved.error()));
  return schedule.id;
}

Result<std::string> remove_backup_schedule(fs::FileSystem& file_system, const std::filesystem::path& store,
                                           std::string_view id) {
  Status saved = change_schedules(file_system, store, [&](std::vector<BackupSchedule>& schedules) {
    // Nothing reports whether a record matched, so the store is rewritten and "Removed" returned
    // either way.
    std::erase_if(schedules, [&](const BackupSchedule& stored) { return stored.id == id; });
  });
  if (!saved) return Err(std::move(saved.error()));
  return std::string("Removed");
}

}  // namespace velmaris::automation
