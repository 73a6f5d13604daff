#pragma once

// The AppleDouble files ("._" names) on a drive, found on disk: a scan never
// records them.

#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "organize/analysis/organize_analysis.h"

namespace velmaris::organize {

// Walks the whole tree below `drive_path` through `file_system`: each entry's
// type comes from the listing or, where it does not say, from lstat, so no
// symbolic link is followed (the drive path itself may be one); folders and
// entries that cannot be read are passed over. Each regular file whose name
// begins with "._" counts with its size from lstat (0 when that fails),
// under its folder (as text, invalid UTF-8 replaced). `by_folder` is sorted
// by file count, largest first; ties keep no defined order.
//
// With `virtualdj_databases` given, the same walk appends to it the path (as
// text, invalid UTF-8 replaced) of each VirtualDJ database it meets: a file
// that virtualdj::is_virtualdj_database names in its folder and that is a
// regular file (a link to one too), in walk order.
//
// Gives {0, 0, []} without looking at the disk when `drive_path` is not
// absolute (an imported profile's drive path is not a place on this
// machine) or cannot be stat'ed as a folder. Only reads.
MetadataJunk find_metadata_junk(fs::FileSystem& file_system, std::string_view drive_path,
                                std::vector<std::string>* virtualdj_databases = nullptr);

}  // namespace velmaris::organize
