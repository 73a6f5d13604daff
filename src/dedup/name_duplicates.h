#pragma once

// Duplicates by name within one scan: file names (exact bytes,
// case-sensitive) held by two or more files of the scan not flagged corrupt,
// whatever their folders. Reads only the drive's profile database; no file is
// opened.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct FileLocation {
  std::string path;
  std::uint64_t size_bytes = 0;
};
VELMARIS_RECORD(FileLocation, path, size_bytes);

struct NameDuplicateGroup {
  std::string filename;                  // exactly as stored
  std::vector<FileLocation> locations;   // at least 2, in ascending (bytewise) path order
  std::uint64_t total_wasted_bytes = 0;  // sum of the sizes minus the smallest
};
VELMARIS_RECORD(NameDuplicateGroup, filename, locations, total_wasted_bytes);

}  // namespace velmaris

namespace velmaris::dedup {

// Every group of the scan, largest waste first (equal waste: in file name
// order); no cap. Rows whose stored file name is empty (a name that was not
// valid UTF-8 on disk) are unrelated files and form no group.
// Fails with open_profile_db's texts, "Query error: {}" (the query cannot be
// prepared or bound) or "Row error: {}" at the first row that cannot be read
// (a failed step, a NULL or mistyped column, a negative size): no partial
// result.
[[nodiscard]] Result<std::vector<NameDuplicateGroup>> find_duplicates(std::string_view scan_id,
                                                                      std::string_view drive_name);

}  // namespace velmaris::dedup
