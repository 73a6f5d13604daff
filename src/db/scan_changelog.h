#pragma once

// What changed on one drive between two of its scans, by file name: files
// added, removed, and kept under the same name with another size. Only reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct ChangelogFile {
  std::string filename;
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::string extension;
};
VELMARIS_RECORD(ChangelogFile, filename, path, size_bytes, media_type, extension);

struct ModifiedFile {
  std::string filename;
  std::string path;  // in the current scan
  std::uint64_t old_size = 0;
  std::uint64_t new_size = 0;
  std::int64_t size_diff = 0;  // new_size - old_size
  std::string media_type;      // in the current scan
};
VELMARIS_RECORD(ModifiedFile, filename, path, old_size, new_size, size_diff, media_type);

struct Changelog {
  std::string drive_name;
  std::string current_scan_id;
  std::string previous_scan_id;
  std::string current_scan_date;  // scanned_at as stored
  std::string previous_scan_date;
  std::vector<ChangelogFile> files_added;    // by path, bytewise
  std::vector<ChangelogFile> files_removed;  // by path, bytewise
  std::vector<ModifiedFile> files_modified;  // in the current scan's row order
  std::uint64_t added_count = 0;
  std::uint64_t removed_count = 0;
  std::uint64_t modified_count = 0;
  std::uint64_t added_bytes = 0;
  std::uint64_t removed_bytes = 0;
  std::int64_t net_change_files = 0;  // added_count - removed_count
  std::int64_t net_change_bytes = 0;  // added_bytes - removed_bytes
  std::string summary;
};
VELMARIS_RECORD(Changelog, drive_name, current_scan_id, previous_scan_id, current_scan_date, previous_scan_date,
                files_added, files_removed, files_modified, added_count, removed_count, modified_count, added_bytes,
                removed_bytes, net_change_files, net_change_bytes, summary);

}  // namespace velmaris

namespace velmaris::db {

// "3 files added, 1 files removed" (the pieces of the non-zero counts in the
// order added, removed, modified, "files" for every count), or
// "No changes detected between scans." when all three are 0.
std::string changelog_summary(std::uint64_t added, std::uint64_t removed, std::uint64_t modified);

// Compares two scans of `drive_name`'s database. Within a scan each file name
// stands for the row of that name the query returns last; a name in both
// scans is modified only when its size differs. Fails with the texts of
// open_profile_db, then "Current scan not found: {}" (the previous scan is
// not looked at then), "Previous scan not found: {}" ({} the engine's text,
// "Query returned no rows" for an unknown id), then "Query error: {}" or
// "Row error: {}" of the file reading. Every read (the two dates and the
// files) goes through one connection in one read transaction, so both scans
// are seen as of one moment. Lists are not capped.
[[nodiscard]] Result<Changelog> generate_changelog(std::string_view current_scan_id, std::string_view previous_scan_id,
                                                   std::string_view drive_name);

}  // namespace velmaris::db
