#pragma once

// Deleting files the user chose (in practice the corrupt files of a scan; any
// path is taken). The profile database is left as it is: a deleted file keeps
// its row until the drive is scanned again.

#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "corrupt/file_action_result.h"

namespace velmaris::corrupt {

// Removes the directory entry at `path` with unlink, never anything else: a
// folder is never removed (not even an empty one), and a symbolic link goes
// while its target stays.
//   {false, "File not found: {path}", path}  the path cannot be examined
//                                             following links (missing, a
//                                             dangling link, no permission)
//   error "Failed to delete file: {}"         unlink refused (the OS text, e.g.
//                                             "Is a directory (os error 21)")
//   {true, "Deleted: {path}", path}
[[nodiscard]] Result<FileActionResult> delete_file_with_result(fs::FileSystem& file_system, const std::string& path);

// delete_file_with_result for each path, in order; an error becomes an
// unsuccessful record with the error as its message.
std::vector<FileActionResult> delete_corrupt_files(fs::FileSystem& file_system, const std::vector<std::string>& paths);

}  // namespace velmaris::corrupt
