#pragma once

// The listings over every drive: the profile databases are the entries of
// profiles_dir() whose name ends in ".db" (case-sensitive, and not the bare
// name ".db"), in the order the file system lists them. An entry's type is
// not looked at: a folder named "x.db" is listed like a file. Files are
// opened directly (Connection::open: created if they vanished, but neither
// given the schema nor migrated).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/scan_profile.h"

namespace velmaris {

// One line of get_db_stats.
struct DbStatsEntry {
  std::string drive_name;  // the file name without ".db" ("unknown" when not valid UTF-8)
  std::string db_path;
  std::uint64_t size_bytes = 0;  // following symbolic links; 0 when unreadable
  std::uint64_t scan_count = 0;  // rows of scans; 0 when they cannot be counted
};
VELMARIS_RECORD(DbStatsEntry, drive_name, db_path, size_bytes, scan_count);

}  // namespace velmaris

namespace velmaris::db {

// The file names of the profile databases in `folder`, in listing order.
// Fails with the OS text when the folder cannot be listed.
[[nodiscard]] Result<std::vector<std::string>> profile_database_names(const std::filesystem::path& folder);

// The newest scan of every profile database in `folder` (newest by
// scanned_at, ties to the row inserted last), with db_path set to the file's
// path, sorted by scanned_at descending (byte order; a stable sort, so equal
// times keep the listing order). A database that cannot be queried, has no
// scan, or whose newest row cannot be read is left out silently.
// Fails with:
//   "Failed to read profiles dir: {}"  the folder cannot be listed ({} the OS text)
//   "Failed to open {}: {}"            an entry cannot be opened (its path, the engine's text);
//                                      nothing gathered so far is returned
[[nodiscard]] Result<std::vector<ScanProfile>> list_profile_summaries(const std::filesystem::path& folder);
// The same over profiles_dir().
[[nodiscard]] Result<std::vector<ScanProfile>> list_profile_summaries();

// One entry per profile database in `folder`, in listing order. Never fails:
// a folder that cannot be listed gives no entries.
std::vector<DbStatsEntry> get_db_stats(const std::filesystem::path& folder);
// The same over profiles_dir().
std::vector<DbStatsEntry> get_db_stats();

}  // namespace velmaris::db
