#pragma once

// Two scans side by side, matched by file name alone: what the master holds
// that the compared scan lacks, what the compared scan holds in addition, per
// media type, top-level folder and extension. Only reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/scan_loading.h"

namespace velmaris {

struct TypeComparison {
  std::string media_type;  // the row's label: "Karaoke" ... "Corrupt/Suspect"
  std::uint64_t master_count = 0;
  std::uint64_t compare_count = 0;
  std::int64_t delta = 0;  // master_count - compare_count
};
VELMARIS_RECORD(TypeComparison, media_type, master_count, compare_count, delta);

struct FolderDelta {
  std::string folder;
  std::uint64_t count = 0;
};
VELMARIS_RECORD(FolderDelta, folder, count);

struct ExtensionDelta {
  std::string extension;  // ".mp3" (case as stored) or "(no ext)"
  std::uint64_t count = 0;
};
VELMARIS_RECORD(ExtensionDelta, extension, count);

// Made by compare_drives; the page hands it back whole to the report export.
struct ComparisonResult {
  std::string master_name;
  std::string master_path;
  std::string master_scan_id;
  std::string compare_name;
  std::string compare_path;
  std::string compare_scan_id;
  std::uint64_t master_total_files = 0;
  std::uint64_t compare_total_files = 0;
  std::uint64_t master_total_bytes = 0;
  std::uint64_t compare_total_bytes = 0;
  std::uint64_t matching_files = 0;              // distinct names in both scans
  double match_percentage = 0.0;                 // of the distinct names in either, three decimals
  std::uint64_t missing_from_compare_count = 0;  // master entries whose name the compared scan lacks
  std::uint64_t extra_on_compare_count = 0;      // compared entries whose name the master lacks
  std::vector<TypeComparison> type_comparison;   // six rows, from the scans rows
  std::vector<FolderDelta> missing_by_folder;    // over every missing entry, largest count first
  std::vector<FolderDelta> extra_by_folder;
  std::vector<ExtensionDelta> missing_by_extension;
  std::vector<ExtensionDelta> extra_by_extension;
  std::vector<FileEntry> missing_from_compare;  // the first kComparisonFileCap, in master order
  std::vector<FileEntry> extra_on_compare;      // the first kComparisonFileCap, in compared order
  std::uint64_t total_unique_files = 0;         // distinct names in either scan: what the percentage divides by
};
VELMARIS_RECORD(ComparisonResult, master_name, master_path, master_scan_id, compare_name, compare_path, compare_scan_id,
                master_total_files, compare_total_files, master_total_bytes, compare_total_bytes, matching_files,
                match_percentage, missing_from_compare_count, extra_on_compare_count, type_comparison,
                missing_by_folder, extra_by_folder, missing_by_extension, extra_by_extension, missing_from_compare,
                extra_on_compare, total_unique_files);

}  // namespace velmaris

namespace velmaris::db {

inline constexpr std::size_t kComparisonFileCap = 200;

// The folder a file of a scan is counted under. For a `path` that lies
// below the scan's `drive_path`: the first component below `drive_path` (for
// a file directly in it, its own name), wherever the drive is mounted
// (/Volumes/NAME, /media/USER/NAME, /home/dj/Music, ...). Any other path:
// the fourth piece of `path` split at "/" (the empty piece before a leading
// "/" counted), so /Volumes/Drive/Karaoke/a.mp3 gives "Karaoke" and
// /Volumes/Drive/a.mp3 "a.mp3"; with fewer than four pieces "(root)". The
// two agree on a drive at /Volumes/NAME. The view points into `path` or at a
// constant.
std::string_view comparison_folder(std::string_view path, std::string_view drive_path);

// "." and the stored extension ("MP3" → ".MP3"), or "(no ext)" when empty.
std::string extension_label(std::string_view extension);

// Compares the master scan with the compared scan; names are exact bytes.
// Opens the master's database, then the compared drive's (ProfileReaders:
// one connection and one read transaction for both scans when the drives
// share a database), reads both summaries, then both scans' rows (a reader
// thread per database, while this thread matches the names) and last the
// listed entries again by rowid. Stops at the first failure with its text
// unchanged: those of open_profile_db, load_scan_summary
// ("Scan not found: {}") and the file reading ("Query error: {}",
// "Row error: {}"; the master's before the compared scan's). Reads of the
// rows check what the result shows: the folder and extension of every
// counted entry and the whole of every listed one (a text that is not UTF-8
// fails as "Row error: Invalid UTF-8 text at index: {}, name: {}"); names
// are compared as bytes. Holds each distinct name once and two ids per
// entry, never the entries themselves.
[[nodiscard]] Result<ComparisonResult> compare_drives(std::string_view master_scan_id,
                                                      std::string_view master_drive_name,
                                                      std::string_view compare_scan_id,
                                                      std::string_view compare_drive_name);

}  // namespace velmaris::db
