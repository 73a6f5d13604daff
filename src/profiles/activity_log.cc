/*
 * Reads and writes the activity log and reads the audit trail, both JSON arrays in the data folder
 * that fail on a repeated field. Reads parse the whole store, then filter and truncate in memory.
 * log_activity holds the store's lock across a full read, prepend and atomic rewrite.
 */
#include "profiles/activity_log.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "core/data_dir.h"
#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "core/json_store.h"
#include "core/store_file.h"
#include "core/store_lock.h"
#include "core/time_format.h"

namespace velmaris::profiles {
namespace {

// Both stores fail on a field given twice.
constexpr json::DuplicateKeys kRepeatedFields = json::DuplicateKeys::kFail;

std::filesystem::path in_data_dir(std::string_view file_name) {
  const std::filesystem::path folder = data_dir();
  std::error_code ignored;  // a missing folder shows in the read or write that follows
  // Errors are dropped here; a folder that could not be made surfaces as a failed read or write
  // later.
  std::filesystem::create_directories(folder, ignored);
  return folder / file_name;
}

template <class Entry>
std::vector<Entry> read_entries(fs::FileSystem& file_system, const std::filesystem::path& store) {
  return read_json_store_or_empty<std::vector<Entry>>(file_system, store, kRepeatedFields);
}

}  // namespace

std::filesystem::path activity_log_path() { return in_data_dir("activity_log.json"); }

std::filesystem::path audit_trail_path() { return in_data_dir("audit_trail.json"); }

std::vector<ActivityEntry> read_activity_log(fs::FileSystem& file_system, const std::filesystem::path& store,
                                             std::size_t limit) {
  std::vector<ActivityEntry> entries = read_entries<ActivityEntry>(file_system, store);
  // A limit of zero returns an empty list.
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

Status log_activity(fs::FileSystem& file_system, const std::filesystem::path& store, const Clock& clock,
                    std::string_view action, std::string_view details) {
  // The lock spans both the read and the write. Without it, two writers could read the same old
  // log and one entry would be lost.
  std::unique_lock<std::mutex> lock = lock_store(store);
  // Keeping at most 500 old entries plus the new one gives the cap of 501.
  std::vector<ActivityEntry> entries = read_activity_log(file_system, store, kActivityLogCap - 1);
  entries.insert(entries.begin(),
                 ActivityEntry{format_local_date_time(clock.now()), std::string(action), std::string(details)});
  Status written = write_store_file_atomic(file_system, store, json::write_pretty(entries));
  if (!written) return Err("Write error: {}", written.error());
  return Ok();
}

// Builds a fresh SystemClock for each call and uses the real log path.
Status log_activity(std::string_view action, std::string_view details) {
  const SystemClock clock;
  return log_activity(fs::PosixFileSystem::instance(), activity_log_path(), clock, action, details);
}

std::vector<AuditTrailEntry> read_audit_trail(fs::FileSystem& file_system, const std::filesystem::path& store,
                                              const std::optional<std::string>& drive_filter, std::size_t limit) {
  std::vector<AuditTrailEntry> entries = read_entries<AuditTrailEntry>(file_system, store);
  // An empty filter string behaves like no filter.
  if (drive_filter && !drive_filter->empty()) {
    std::erase_if(entries, [&](const AuditTrailEntry& entry) { return entry.drive_name != *drive_filter; });
  }
  // The filter runs before the limit, so the limit counts only matching entries.
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

}  // namespace velmaris::profiles
