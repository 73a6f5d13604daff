#pragma once

// Duplicates by name across drives: file names present on two or more
// drives, over every profile database in the profiles folder. Reads only the
// databases, and of each only its newest scan; no file is opened.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct DriveCopy {
  std::string drive_name;  // of the newest scan of the database the copy came from
  std::string path;
  std::uint64_t size_bytes = 0;
};
VELMARIS_RECORD(DriveCopy, drive_name, path, size_bytes);

struct CrossDriveDuplicate {
  std::string filename;            // lower-cased (full Unicode mapping); the grouping key
  std::vector<DriveCopy> drives;   // every copy: databases in listing order, each in file name order
  std::uint64_t total_copies = 0;  // entries in `drives`
  std::uint64_t wasted_bytes = 0;  // sum of the sizes minus the smallest
};
VELMARIS_RECORD(CrossDriveDuplicate, filename, drives, total_copies, wasted_bytes);

}  // namespace velmaris

namespace velmaris::dedup {

inline constexpr std::size_t kCrossDriveGroupLimit = 500;

// The profile databases of `folder` (db::profile_database_names, listing
// order, taken once) are each opened directly: never created, no schema step,
// no migration. A database takes part with the rows of its newest scan (by
// scanned_at, then the row inserted last), not flagged corrupt, under that
// scan's drive name. A database that cannot be opened or has no readable
// newest scan is skipped, as is a row that cannot be read (NULL or mistyped
// column, negative size) or whose file name is empty (not valid UTF-8 on
// disk: such rows are unrelated files); a failed step ends that database's
// rows. Nothing is ever written.
//
// A group is a lower-cased name whose copies carry at least two distinct
// drive names; the kCrossDriveGroupLimit groups with the largest waste are
// returned, largest first (equal waste: in the order the names were first
// met).
//
// Memory does not grow with every row of every database: the databases are
// read three times. The first read keeps, per name (by a 64-bit hash of it),
// only which drive holds it, or that several do; the second keeps totals
// (copies, sum, smallest) for the names found on several drives, by the name
// itself, which also settles any hash collision; the third collects the
// copies of the groups kept. A database changed between the reads (a scan
// finishing) gives each group as the third read found it.
//
// Fails with "Cannot read profiles dir: {}" (the OS text) when the folder
// cannot be listed.
[[nodiscard]] Result<std::vector<CrossDriveDuplicate>> find_cross_drive_duplicates(const std::filesystem::path& folder);
// The same over db::profiles_dir().
[[nodiscard]] Result<std::vector<CrossDriveDuplicate>> find_cross_drive_duplicates();

}  // namespace velmaris::dedup
