#pragma once

// Missing-file detection: which files of a stored scan no longer exist at
// the path the scan recorded. Reads the drive's profile database and asks
// the file system about each path; opens and changes nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct MissingFile {
  std::string filename;
  std::string original_path;  // the stored path, the one that was tested
  std::uint64_t size_bytes = 0;
  std::string media_type;
};
VELMARIS_RECORD(MissingFile, filename, original_path, size_bytes, media_type);

struct MissingFilesReport {
  std::string drive_name;
  std::string scan_id;
  std::string scanned_at;           // as stored in the scan's row
  std::uint64_t total_in_scan = 0;  // the scan's stored total_files, not a count of rows
  std::uint64_t still_present = 0;
  std::vector<MissingFile> missing;  // in the order the file query returns the rows
};
VELMARIS_RECORD(MissingFilesReport, drive_name, scan_id, scanned_at, total_in_scan, still_present, missing);

}  // namespace velmaris

namespace velmaris::dedup {

// Every file row of the scan (corrupt files included) is tested with one
// stat of its stored path exactly as stored, following symbolic links:
// relative paths are taken from the process's working folder and no path is
// rewritten for another mount point. A stat that succeeds (a folder in place
// of the file too) counts the file as present; any failure (no such file, a
// dangling link, a folder on the way that cannot be searched, a path holding
// a NUL byte) makes it missing, never an error.
//
// Fails with open_profile_db's texts; "Scan not found: {}" when the scan row
// cannot be read ("Query returned no rows" for an unknown id); "Query error:
// {}" when the file query cannot be prepared or bound; "Row error: {}" when a
// step of it fails (no report rather than a shortened one). A file row whose
// columns cannot be read (NULL, mistyped, a negative size) is skipped: it
// counts neither as present nor as missing.
[[nodiscard]] Result<MissingFilesReport> detect_missing_files(fs::FileSystem& file_system, std::string_view scan_id,
                                                              std::string_view drive_name);

}  // namespace velmaris::dedup
