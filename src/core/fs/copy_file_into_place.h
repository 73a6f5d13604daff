#pragma once

// Copies that leave their source where it is (the clone, the merge, sync
// packages). The bytes always go to a hidden temporary name beside the
// target first (create_temporary_beside) and reach the real name only
// complete, by a rename, so a copy cut short (a full disk, the process
// ended) leaves at most a temporary name and never a short file under the
// real one. The copy keeps the source's access and modification times
// (nanoseconds) where the target's file system takes them.
//
// A copy is not fsynced: a caller that copies many files syncs the target's
// file system once when it is done (FileSystem::sync_file_system), as
// `cp -a && sync` does; its sources stay, so nothing is lost before that.
//
// The source is the regular file that `source` leads to (links followed).
// Anything else there fails before any open that could block or never end:
// a FIFO, device or socket (also behind a link) with EINVAL ("Invalid
// argument (os error 22)"), a folder with EISDIR. The copy gets the source's
// permission bits exactly (not through the umask) and is checked to hold as
// many bytes as the source had when it was opened. Errors are the OS text
// alone, for the caller to prefix; on any failure the temporary file is
// removed again.

#include <cstdint>

#include "core/fs/file_system.h"

namespace velmaris::fs {

// Copies `source` to `target`, replacing a regular file found at `target`
// (and only that: a folder there fails with EISDIR, a symlink, FIFO, device
// or socket with EEXIST, and none of them is touched). Returns the number of
// bytes copied. Within a LeftoverSweep, first removes the leftovers in the
// folder of `target` (temporary_files.h). REQUIRES: the folder of `target`
// exists.
FsResult<std::uint64_t> copy_file_replacing(FileSystem& file_system, const path& source, const path& target);

struct PlacedCopy {
  path target;  // where the copy lies
  std::uint64_t bytes = 0;
};

// Copies `source` into `folder` under the first free name of the free-name
// rule (free_name.h) for `name`, passing over `reserved_name` as well:
// nothing in `folder` is ever replaced.
// REQUIRES: `name` is one path component other than "", "." and "..".
FsResult<PlacedCopy> copy_file_under_free_name(FileSystem& file_system, const path& source, const path& folder,
                                               std::string_view name, std::string_view reserved_name = {});

}  // namespace velmaris::fs
