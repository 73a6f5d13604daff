#pragma once

// One folder, one spelling: where the organisation tools would make a folder
// whose name differs only in letter case from one that is already there,
// they use the existing one instead (on a volume that tells case apart, two
// such folders are the letter-case collision the analysis warns about).

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/fs/file_system.h"

namespace velmaris::organize {

// `folder` as the drive already spells it:
//   - `folder` itself when anything exists there (stat);
//   - else, when its parent holds folders (lstat: a link is never taken)
//     whose names equal its last name ignoring letter case (full Unicode
//     lower case), the parent joined with the first of those names in byte
//     order: ("/D/Music Videos" beside "/D/music videos") → "/D/music videos";
//   - else `folder` unchanged, also when the parent cannot be listed.
// Reads only.
std::string existing_folder_spelling(fs::FileSystem& file_system, std::string_view folder);

// The same answers for a run that makes many folders below few parents (a
// folder template): each parent is listed once, the first time a folder not
// there yet is asked for below it, and the spelling answered for a folder
// not there (nor a case twin of it) is taken as the one the run makes, so
// that a later name differing only in letter case joins it. Reads only; the
// caller makes the folders. Not thread-safe.
class FolderSpeller {
 public:
  // REQUIRES: `file_system` outlives the speller.
  explicit FolderSpeller(fs::FileSystem& file_system) : file_system_(file_system) {}

  std::string spelt(std::string_view folder);

 private:
  fs::FileSystem& file_system_;
  // Per parent (as spelt in the folders asked for): the lower-cased name of
  // each folder there, or answered for there, with its spelling.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> parents_;
};

}  // namespace velmaris::organize
