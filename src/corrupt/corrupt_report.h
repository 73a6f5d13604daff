#pragma once

// The corrupt-file report: the files of one scan that the scanner flagged as
// corrupt (is_corrupt = 1), smallest first, with counts and tallies.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct CorruptFile {
  std::string id;
  std::string filename;
  std::string path;
  std::string extension;  // as stored, without a dot
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::string scan_id;
  friend bool operator==(const CorruptFile&, const CorruptFile&) = default;
};
VELMARIS_RECORD(CorruptFile, id, filename, path, extension, size_bytes, media_type, scan_id);

struct CorruptSummary {
  std::uint64_t total_count = 0;
  std::uint64_t zero_byte_count = 0;  // size 0
  std::uint64_t sub_1kb_count = 0;    // size 1 to 1023
  std::uint64_t total_size_bytes = 0;
  std::map<std::string, std::uint64_t> by_type;       // media_type as stored -> files
  std::map<std::string, std::uint64_t> by_extension;  // "." + extension as stored, or "(no ext)"
  friend bool operator==(const CorruptSummary&, const CorruptSummary&) = default;
};
VELMARIS_RECORD(CorruptSummary, total_count, zero_byte_count, sub_1kb_count, total_size_bytes, by_type, by_extension);

struct CorruptReport {
  CorruptSummary summary;
  std::vector<CorruptFile> files;
};
VELMARIS_RECORD(CorruptReport, summary, files);

}  // namespace velmaris

namespace velmaris::corrupt {

// The summary of `files`, in one pass. Keys keep the stored case: the
// extensions mp4 and MP4 are the two keys ".mp4" and ".MP4".
CorruptSummary summarize_corrupt_files(const std::vector<CorruptFile>& files);

// The flagged files of scan `scan_id` in the profile database of
// `drive_name` (opened, and created empty when missing, by open_profile_db),
// ordered by size_bytes, then by file name bytewise. An unknown scan gives
// an empty report. Fails with open_profile_db's texts, "Query error: {}" (the
// query cannot be prepared or bound) or "Row error: {}" (the first row that
// cannot be read: a NULL or mistyped column, a negative size); never a
// partial report.
[[nodiscard]] Result<CorruptReport> get_corrupt_report(std::string_view scan_id, std::string_view drive_name);

}  // namespace velmaris::corrupt
