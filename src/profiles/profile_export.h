#pragma once

// export_drive_profile: one stored scan written as a drive profile export
// (format in exported_profile.h).

#include <filesystem>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::profiles {

// The name of the file an export goes to, in desktop_dir(), when no path is
// given: "VELMARIS_Profile_{name}_{YYYYMMDD}.json", with every space and "/"
// of `drive_name` replaced by "_", and the UTC date of `now`.
std::string default_export_name(std::string_view drive_name, TimePoint now);

// Writes the scan `scan_id` of the profile database of `drive_name` to
// `output_path` (used as given; empty: default_export_name in desktop_dir(),
// which is created when missing) and returns the
// path written. `drive_name` and `scan_id` are written as given; exported_at
// is the clock's time.
//
// The rows are read with one statement and streamed into a temporary file in
// the output's folder, which is fsynced and renamed over the output path once
// complete: memory stays small whatever the size of the scan, and a failed
// export leaves any earlier file at the path untouched. A file row whose
// values do not fit the format (a negative size, text that is not UTF-8) is
// left out.
//
// Fails with, in the order of the steps:
//   the message of open_profile_db (the database is created when missing)
//   "Scan not found: {}"  the scan row cannot be read ("Query returned no
//                         rows" for an unknown id; a count that is negative)
//   "Query error: {}"     the file query cannot be prepared or run
//   "Write error: {}"     the file cannot be written: the OS text (a missing
//                         folder or a desktop folder that cannot be made, no
//                         permission, a full disk), or "Not a regular
//                         file: {path}" for a folder, symlink or device at
//                         the path, which is never replaced
// Nothing is written at the output path on any failure. No folder is created
// but the desktop folder, when the default path is taken.
[[nodiscard]] Result<std::string> export_drive_profile(std::string_view scan_id, std::string_view drive_name,
                                                       std::string_view output_path, const Clock& clock,
                                                       fs::FileSystem& file_system);

// The same with the system clock and the real file system.
[[nodiscard]] Result<std::string> export_drive_profile(std::string_view scan_id, std::string_view drive_name,
                                                       std::string_view output_path);

}  // namespace velmaris::profiles
