#pragma once

// Where one scanned drive's space goes: its total, the split by media type,
// the 20 extensions that take the most space, the 25 largest files and the
// split by top-level folder. Every figure comes from the sizes the scan
// recorded (corrupt files included); the drive itself is not touched and the
// profile database is only read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct SpaceEntry {
  std::string name;
  std::uint64_t size_bytes = 0;
  std::uint64_t file_count = 0;
  double percentage = 0;  // size_bytes / total * 100, unrounded; 0 when the total is 0
  friend bool operator==(const SpaceEntry&, const SpaceEntry&) = default;
};
VELMARIS_RECORD(SpaceEntry, name, size_bytes, file_count, percentage);

struct LargeFile {
  std::string filename;
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string media_type;
  friend bool operator==(const LargeFile&, const LargeFile&) = default;
};
VELMARIS_RECORD(LargeFile, filename, path, size_bytes, media_type);

struct SpaceAnalysis {
  std::string drive_name;
  std::uint64_t total_size_bytes = 0;
  std::vector<SpaceEntry> by_type;       // largest first
  std::vector<SpaceEntry> by_extension;  // largest first, at most 20
  std::vector<LargeFile> largest_files;  // largest first, at most 25
  std::vector<SpaceEntry> by_folder;     // largest first, every top-level folder
};
VELMARIS_RECORD(SpaceAnalysis, drive_name, total_size_bytes, by_type, by_extension, largest_files, by_folder);

namespace space {

inline constexpr std::string_view kRootEntry = "(root)";

// The by_folder key of a file stored at `path` in a scan of `drive_path`:
// the first non-empty piece of the path relative to the drive (the drive
// path removed from the front when it is a plain text prefix), when the file
// lies inside a folder; "(root)" for a file directly in the drive folder (a
// relative path of one piece or none). The result views `path` or is
// kRootEntry.
std::string_view top_level_key(std::string_view path, std::string_view drive_path);

// The space analysis of scan `scan_id` in the profile database of
// `drive_name`. A scan id that matches no file gives a total of 0 and four
// empty lists; a missing scan row counts as a drive path of "". A row whose
// values cannot be read (a NULL, a negative size) is left out of its list;
// the total still counts it. Fails with open_profile_db's text, with
// "Query error: {}" when a statement cannot be prepared or bound or the
// total cannot be read, and with "Row error: {}" when stepping through a list
// fails (never a short list). Reads only.
[[nodiscard]] Result<SpaceAnalysis> analyze_drive_space(std::string_view scan_id, std::string_view drive_name);

}  // namespace space
}  // namespace velmaris
