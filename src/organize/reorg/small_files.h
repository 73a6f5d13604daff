#pragma once

// The suspiciously small files of one scan (cut-off downloads, stubs), with
// totals per media type. Reads the profile database only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct TypeTally {
  std::uint64_t count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(TypeTally, count, total_bytes);

struct SmallFile {
  std::string filename;
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::string extension;
  std::optional<std::string> content_tag;
};
VELMARIS_RECORD(SmallFile, filename, path, size_bytes, media_type, extension, content_tag);

struct SmallFilesReport {
  double threshold_mb = 0;
  std::uint64_t total_found = 0;
  std::uint64_t total_bytes = 0;
  std::map<std::string, TypeTally> by_type;  // keyed by the stored media_type
  std::vector<SmallFile> files;              // smallest first
};
VELMARIS_RECORD(SmallFilesReport, threshold_mb, total_found, total_bytes, by_type, files);

}  // namespace velmaris

namespace velmaris::organize {

// The threshold in bytes: max_size_mb × 1,048,576, truncated toward zero and
// clamped to the signed 64-bit range (NaN gives 0).
std::int64_t small_file_threshold(double max_size_mb);

// find_small_files: the non-corrupt files of the scan with 0 < size <
// threshold, smallest first. Fails with open_profile_db's texts or "Query
// error: {}" (prepare, bind, or a step that fails while the rows are read);
// rows that cannot be read are left out.
Result<SmallFilesReport> find_small_files(std::string_view scan_id, std::string_view drive_name, double max_size_mb);

}  // namespace velmaris::organize
