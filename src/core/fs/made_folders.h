#pragma once

// Folders made for one change, so that a change that then fails leaves none
// of them behind: nothing is made for nothing.
//
//   auto made = create_folders_made(file_system, destination.parent_path());
//   if (!made) return ...;
//   if (!move(...)) remove_made_folders(file_system, *made);

#include <vector>

#include "core/fs/file_system.h"

namespace velmaris::fs {

// create_folders(`folder`), answering the folders that did not exist before
// and were made, deepest first (none when `folder` was there already). On
// failure the folders it made are removed again (as remove_made_folders) and
// the OS error is returned.
FsResult<std::vector<path>> create_folders_made(FileSystem& file_system, const path& folder);

// Removes the folders of `made` (deepest first) while they are empty, passing
// over those that are gone; stops at the first that is not empty (someone
// put something there meanwhile, or the change left it holding something),
// so nothing that is not empty is ever removed. Failures are ignored.
void remove_made_folders(FileSystem& file_system, const std::vector<path>& made);

}  // namespace velmaris::fs
