#pragma once

// One folder, one spelling: where the organisation tools would make a folder
// whose name differs only in letter case from one that is already there,
// they use the existing one instead (on a volume that tells case apart, two
// such folders are the letter-case collision the analysis warns about).

#include <string>
#include <string_view>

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

}  // namespace velmaris::organize
