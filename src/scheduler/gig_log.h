#pragma once

// The gig log: gigs that were played, one entry per gig with the drive used,
// kept in `gig_history.json` in the data folder (the layout and texts of
// gig_store.h), in the order they were logged. Entries are only appended,
// exactly as the interface made them; nothing edits or removes one. The log
// is separate from the gig calendar: logging a gig touches no booking.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

// One played gig; every field is required text.
struct GigEntry {
  std::string id;          // chosen by the interface; not checked for uniqueness
  std::string drive_name;  // the statistics select entries by it, exactly
  std::string gig_name;
  std::string venue;
  std::string date;  // compared as text: only "YYYY-MM-DD" orders correctly
  std::string dj_name;
  std::string notes;       // empty when there is none
  std::string created_at;  // as the interface wrote it
};
VELMARIS_RECORD(GigEntry, id, drive_name, gig_name, venue, date, dj_name, notes, created_at);

struct GigStats {
  std::string drive_name;  // the name asked for, unchanged
  std::uint32_t total_gigs = 0;
  std::optional<std::string> last_gig_date;  // of the latest entry; null without entries
  std::optional<std::string> last_venue;     // of that same entry
  std::uint32_t songs_added_since_last = 0;  // always 0: nothing links the log to scans
};
VELMARIS_RECORD(GigStats, drive_name, total_gigs, last_gig_date, last_venue, songs_added_since_last);

}  // namespace velmaris

namespace velmaris::scheduler {

// `gig_history.json` in the data folder. Creates nothing.
std::filesystem::path gig_history_path();

// The logged gigs in store order; empty when there is no store. Fails with
// the texts of gig_store.h.
[[nodiscard]] Result<std::vector<GigEntry>> load_gig_history(fs::FileSystem& file_system,
                                                             const std::filesystem::path& store);

// Appends `entry` (an entry with a stored id too) and returns "Gig logged".
// Creates the data folder and the store when missing. On any failure
// nothing is written.
[[nodiscard]] Result<std::string> log_gig(fs::FileSystem& file_system, const std::filesystem::path& store,
                                          const GigEntry& entry);

// The count of the entries whose drive_name equals `drive_name` exactly, and
// the date and venue of the one with the greatest date as text (the later in
// the store on a tie).
[[nodiscard]] Result<GigStats> get_drive_gig_stats(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                   const std::string& drive_name);

}  // namespace velmaris::scheduler
