/*
 * Records which folders a create_folders call will make, by lstat before it, and removes them
 * deepest first.
 */
#include "core/fs/made_folders.h"

#include <cerrno>

namespace velmaris::fs {

FsResult<std::vector<path>> create_folders_made(FileSystem& file_system, const path& folder) {
  std::vector<path> missing;
  // For /a/b/c where only /a exists, missing becomes [/a/b/c, /a/b]; any answer but ENOENT ends
  // the walk.
  for (path part = folder; !part.empty(); part = part.parent_path()) {
    if (file_system.lstat(part).error_code() != ENOENT) break;
    missing.push_back(part);
    // The root is its own parent.
    if (part == part.parent_path()) break;
  }
  if (auto created = file_system.create_folders(folder); !created) {
    remove_made_folders(file_system, missing);
    return std::unexpected(created.error());
  }
  return missing;
}

void remove_made_folders(FileSystem& file_system, const std::vector<path>& made) {
  for (const path& folder : made) {
    // One never made (a create that failed part way) is passed over.
    if (auto removed = file_system.remove_folder(folder); !removed && removed.error_code() != ENOENT) return;
  }
}

}  // namespace velmaris::fs
