#pragma once

// Rewrites path prefixes in a drive's VirtualDJ database after folders moved
// or the drive was mounted under another name, with a backup beside it. The
// database belongs to VirtualDJ: only FilePath values change, and the file
// stays one that an XML reader accepts.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct PathMapping {
  std::string old_prefix;  // text a FilePath value must begin with
  std::string new_prefix;  // text that takes its place
};
VELMARIS_RECORD(PathMapping, old_prefix, new_prefix);

struct PathFixResult {
  std::uint64_t paths_updated = 0;    // entries rewritten by a mapping
  std::uint64_t paths_not_found = 0;  // entries no mapping covered whose file is missing
  std::string backup_path;            // as text, invalid UTF-8 replaced by U+FFFD
};
VELMARIS_RECORD(PathFixResult, paths_updated, paths_not_found, backup_path);

}  // namespace velmaris

namespace velmaris::virtualdj {

// Finds the database (find_virtualdj_database) and reads it once, in pieces
// (DatabaseReader); a database reached through symbolic links is read,
// backed up and replaced at the file they lead to, and the links stay. As it
// is read:
//  1. its bytes go to the backup beside it (the extension replaced by
//     "xml.bak": database.xml.bak), which replaces an earlier backup
//     atomically and is durable before the database is touched;
//  2. its lines (LineSplitter: CRLF comes back as LF, the final line feed
//     kept) go to the new database: for a line with a FilePath value, the
//     first mapping in list order whose old_prefix is a byte prefix of the
//     decoded value applies, and every `FilePath="{raw value}"` in the line
//     becomes `FilePath="{new_prefix encoded}{raw rest of the value}"`. A
//     mapping whose new_prefix XML cannot carry (encode_attribute_text)
//     applies to nothing. A mapping whose prefixes both lie under
//     `drive_path` also matches values in the drive's /Volumes form and
//     rewrites them in that form (DrivePathForms). A value no mapping covers
//     is tested on disk as the broken-path scan does, and counted in
//     paths_not_found when missing;
//  3. the database is replaced atomically (temporary file beside it, fsync,
//     rename), keeping its permissions, also when nothing changed.
// Fails, in this order of precedence, with the texts of find_virtualdj_database
// and DatabaseReader (no file touched), "Failed to create backup: {}" (the
// database untouched) or "Failed to write updated database.xml: {}" (the
// backup in place; the old database whole unless only the final folder fsync
// failed), {} being the OS text or "Not a regular file: {path}". Holds about
// two pieces of the database in memory, whatever its size.
[[nodiscard]] Result<PathFixResult> fix_virtualdj_paths(fs::FileSystem& file_system, std::string_view drive_path,
                                                        const std::vector<PathMapping>& mappings,
                                                        const std::optional<std::filesystem::path>& user_folder);

}  // namespace velmaris::virtualdj
