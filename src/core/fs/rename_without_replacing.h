#pragma once

// Renaming within one file system without ever replacing what is at the new
// name. The building block of move_file.

#include "core/fs/file_system.h"

namespace velmaris::fs {

// Renames `from` to `to`, failing with EEXIST when anything exists at `to`.
//
// First renameat2 with RENAME_NOREPLACE. Where the file system refuses the
// flag (EINVAL or ENOSYS: FUSE, NFS):
//   - a regular file gets a second name with link (which fails with EEXIST on
//     its own) and loses the old one with unlink; should the unlink fail, the
//     new name is removed again and the unlink's error returned;
//   - anything else (and a regular file on a file system without hard links:
//     link failing with EPERM, EOPNOTSUPP or ENOSYS) is checked with lstat and
//     renamed with plain rename. RACE: a file created at `to` by another
//     process between that lstat and the rename is replaced. Nothing in this
//     application creates such a file concurrently.
// Across devices the error is EXDEV, for the caller to copy instead.
// Within a LeftoverSweep, first removes the leftovers in the folder of `to`
// (temporary_files.h).
FsStatus rename_without_replacing(FileSystem& file_system, const path& from, const path& to);

}  // namespace velmaris::fs
