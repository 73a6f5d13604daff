#pragma once

// import_drive_profile: a drive profile export (format in exported_profile.h)
// stored as a scan of this machine.

#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::profiles {

// Reads the export at `file_path` and stores it as the scan of its scan_id in
// the profile database of "{drive_name} (imported)": the scans row with that
// drive name, drive path "imported", the export's counts and scanned_at, and
// 0 for the visual, other and corrupt counts and the duration; one
// media_files row per element of `files`, under a new random id, with path ""
// and is_corrupt 0, no content tag. Returns "Imported {n} files from
// {drive_name}", n the number of file records of the export (also when some
// of them were left out, below).
//
// The file is read twice and never held whole: first the whole document is
// checked (nothing is written unless it is a valid export), then its rows are
// streamed into the database. The scans row, the removal of the file rows an
// earlier import of the same scan id stored, and the new file rows form ONE
// transaction: importing an export again replaces that scan rather than
// doubling its files, and a failure leaves the database as it was. A file
// whose size is above the largest signed 64-bit integer cannot be stored and
// is left out.
//
// Fails with, in the order of the steps:
//   "Read error: {}"   the OS text; "Not a regular file: {path}" (a folder,
//                      FIFO, device or socket, refused at once without
//                      waiting on it); "stream did not contain valid UTF-8";
//                      or the file changed between the two reads
//   "Parse error: {}"  not a valid export (see read_exported_profile)
//   the message of open_profile_db
//   "Tx error: {}"     the transaction cannot begin
//   "Insert error: {}" the scans row cannot be written (a count above the
//                      largest signed 64-bit integer), or a file row cannot
//   "Prepare error: {}" the file insert cannot be compiled
//   "Commit error: {}"
// Only a failure to open the database can leave something behind: a new,
// empty database.
[[nodiscard]] Result<std::string> import_drive_profile(std::string_view file_path, fs::FileSystem& file_system);

// The same on the real file system.
[[nodiscard]] Result<std::string> import_drive_profile(std::string_view file_path);

}  // namespace velmaris::profiles
