/*
 * Keeps the gig log store through the load and update helpers of gig_store.h. Logging only appends
 * inside the update callback. The statistics load the whole log and make a single pass over it,
 * counting matches and keeping the latest one.
 */
#include "scheduler/gig_log.h"

#include <utility>

#include "core/data_dir.h"
#include "scheduler/gig_store.h"

namespace velmaris::scheduler {

std::filesystem::path gig_history_path() { return data_dir() / "gig_history.json"; }

Result<std::vector<GigEntry>> load_gig_history(fs::FileSystem& file_system, const std::filesystem::path& store) {
  return load_gig_store<GigEntry>(file_system, store);
}

Result<std::string> log_gig(fs::FileSystem& file_system, const std::filesystem::path& store, const GigEntry& entry) {
  Status updated =
      update_gig_store<GigEntry>(file_system, store, [&](std::vector<GigEntry>& logged) { logged.push_back(entry); });
  if (!updated) return Err(std::move(updated.error()));
  return std::string("Gig logged");
}

Result<GigStats> get_drive_gig_stats(fs::FileSystem& file_system, const std::filesystem::path& store,
                                     const std::string& drive_name) {
  Result<std::vector<GigEntry>> logged = load_gig_history(file_system, store);
  if (!logged) return Err(std::move(logged.error()));
  GigStats stats;
  stats.drive_name = drive_name;
  // The pointer stays valid because `logged` is not changed after the load.
  const GigEntry* latest = nullptr;
  for (const GigEntry& entry : *logged) {
    if (entry.drive_name != drive_name) continue;
    ++stats.total_gigs;
    // With `>=` a tie goes to the later entry: two entries dated "2025-07-04" report the second
    // one's venue.
    if (latest == nullptr || entry.date >= latest->date) latest = &entry;
  }
  // With no matching entry, total_gigs stays 0 and both optionals stay empty.
  if (latest != nullptr) {
    stats.last_gig_date = latest->date;
    stats.last_venue = latest->venue;
  }
  return stats;
}

}  // namespace velmaris::scheduler
