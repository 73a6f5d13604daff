#pragma once

// Cleanups and listings of folders on disk: removing folders that hold only
// hidden entries, deleting AppleDouble ("._") files, listing a folder's
// files. What they delete is gone (no drive-side trash).

#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "organize/reorg/file_moves.h"

namespace velmaris::organize {

// delete_empty_folders, each path in list order ({} the path as given):
//   lstat fails: "Not found: {}"; not a folder (a symlink to one neither:
//   nothing behind a link is deleted): "Not a directory: {}"; the listing
//   fails: "Cannot read {}: {os text}"; an entry whose name does not begin
//   with "." (a visible folder too): "Not empty (has files): {}". Otherwise
//   the entries of a second listing whose names begin with "." are unlinked
//   (failures ignored: a hidden folder stays, and a visible file that arrived
//   meanwhile is not touched), then the folder is removed: "Failed to remove
//   {}: {os text}" when it is not empty by then.
BatchResult delete_empty_folders(fs::FileSystem& file_system, const std::vector<std::string>& paths);

// clean_metadata_files: deletes every regular file named "._…" at or below
// `drive_path` (the path itself followed if a link, nothing below followed),
// as the walk meets it; a failed deletion reads "{path}: {os text}". A path
// that does not exist gives an empty result.
BatchResult clean_metadata_files(fs::FileSystem& file_system, const std::string& drive_path);

// get_folder_filenames: the names of the regular files directly in `path`
// (links and folders left out, hidden files kept, names that are not valid
// UTF-8 left out), sorted by their bytes. Fails with "Path not found or not a
// directory: {}" when stat finds no folder; an unreadable listing is empty.
Result<std::vector<std::string>> get_folder_filenames(fs::FileSystem& file_system, const std::string& path);

}  // namespace velmaris::organize
