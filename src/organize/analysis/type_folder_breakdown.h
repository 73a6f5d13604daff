#pragma once

// How the files of one media type of a scan spread over the drive's
// top-level folders.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct TypeFolderEntry {
  std::string folder_name;  // "(root)" for the files directly at the drive's root
  std::string folder_path;  // the drive path, "/" and folder_name; the drive path alone for "(root)"
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(TypeFolderEntry, folder_name, folder_path, file_count, total_bytes);

}  // namespace velmaris

namespace velmaris::organize {

// One entry per top-level folder holding non-corrupt files whose media_type
// is exactly `media_type` (any other text gives an empty list), counting the
// files at any depth below it; sorted by file count, largest first (ties in
// no defined order). A stored path that does not begin with the drive path
// and a "/" is split as it stands (an absolute one counts under the empty
// name).
//
// Fails with open_profile_db's texts unchanged, "Scan not found: {}" (no
// scans row: "Query returned no rows"), or "Query error: {}" when the file
// statement cannot be prepared or a step of it fails (no shortened list). A
// row whose columns cannot be read is passed over. Reads only.
[[nodiscard]] Result<std::vector<TypeFolderEntry>> get_type_folder_breakdown(std::string_view scan_id,
                                                                             std::string_view drive_name,
                                                                             std::string_view media_type);

}  // namespace velmaris::organize
