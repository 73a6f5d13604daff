#pragma once

// The one way files and folders are moved: nothing at the target is ever
// replaced, and a failed move leaves the source whole.

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::fs {

// Moves `source` (a regular file, a folder or a symlink, which is moved as a
// link and never followed) to `target`, whose folder must exist.
//
// Within one file system: rename_without_replacing (renameat2 with
// RENAME_NOREPLACE, with its fallbacks for file systems that refuse the flag;
// see rename_without_replacing.h for the one narrow race). Across devices
// (EXDEV): move_across_devices (copy to a temporary name beside the target,
// fsync, size check, rename into place without replacing, fsync the folder,
// then remove the source; see move_across_devices.h).
//
// Fails with the OS text alone, for the caller to prefix:
//   "File exists (os error 17)" when anything exists at `target` (never
//   replaced), "No such file or directory (os error 2)" for a missing source
//   or target folder, "Invalid cross-device link (os error 18)" for what
//   cannot be copied across devices (a FIFO, device or socket, or a folder
//   holding another mount), the copy's own error (for example "No space left
//   on device (os error 28)") otherwise.
// On failure the source is whole and no temporary or partial copy is left;
// the one exception is stated in move_across_devices.h (a folder whose source
// could not be fully removed after a complete copy).
Status move_file(FileSystem& file_system, const path& source, const path& target);

}  // namespace velmaris::fs
