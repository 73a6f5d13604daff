#pragma once

// The walk of the folder commands (flattening, metadata-file cleanup): depth
// first, each folder's entries in the order the file system lists them (a
// folder's contents right after the folder itself), symbolic links never
// followed, unreadable folders and entries skipped without a word.

#include <functional>
#include <string>

#include "core/fs/file_system.h"

namespace velmaris::organize {

struct WalkedEntry {
  fs::path path;
  std::string name;                                            // the last component's bytes
  fs::ListedEntry::Kind kind = fs::ListedEntry::Kind::kOther;  // never kUnknown (lstat asked then)
  int depth = 0;                                               // 1 for the entries of the walked folder itself
};

// Calls `visit` for every entry below `root` (depth 1 and deeper), entering
// each folder after visiting it. `root` itself is listed as it is (a link to
// a folder is listed too: the caller has tested it).
void walk_tree(fs::FileSystem& file_system, const fs::path& root, const std::function<void(const WalkedEntry&)>& visit);

}  // namespace velmaris::organize
