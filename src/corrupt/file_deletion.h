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

// Removes the directory entry at `path` with unlink when it is a regular
// file or a symbolic link (the link goes, its target stays), never anything
// else: not a folder (not even an empty one), a FIFO, socket or device.
//   {false, "File not found: {path}", path}  the path cannot be examined
//                                             following links (missing, a
//                                             dangling link, no permission)
//   {false, "Not a regular file: {path}", path}  the entry itself (lstat) is
//                                             none of the two; nothing
//                                             changed
//   error "Failed to delete file: {}"         unlink refused (the OS text, e.g.
//                                             "Is a directory (os error 21)")
//   {true, "Deleted: {path}", path}
// The entry is looked at (lstat) right before the unlink; unlink refuses a
// folder whatever happens, but something else put at the path in between
// those two calls would be removed: a race only a program renaming entries
// of that folder at that moment could win.
[[nodiscard]] Result<FileActionResult> delete_file_with_result(fs::FileSystem& file_system, const std::string& path);

// delete_file_with_result for each path, in order; an error becomes an
// unsuccessful record with the error as its message.
std::vector<FileActionResult> delete_corrupt_files(fs::FileSystem& file_system, const std::vector<std::string>& paths);

}  // namespace velmaris::corrupt
