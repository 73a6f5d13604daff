#pragma once

// The copy half of move_file: moving to another device by copying and then
// removing the source.

#include "core/fs/file_system.h"

namespace velmaris::fs {

// Moves `source` (described by `source_status`, from lstat) to `target` on
// another device, never replacing anything at `target`:
//   1. copies it to a temporary name beside `target` (temporary_sibling):
//      a regular file's bytes (fsynced, its size checked against the source,
//      its permissions and times kept), a symlink as a symlink (never
//      followed), a folder as a tree of these (each folder fsynced, folders
//      created owner-writable). A temporary file or folder is created locked
//      (create_temporary_beside, create_temporary_folder_beside) and held so
//      until it is placed, so no sweep takes it for a leftover; one that a
//      kill left behind is one;
//   2. renames the copy to `target` with rename_without_replacing and fsyncs
//      the target's folder;
//   3. removes the source.
// A failure in 1 or 2 removes the copy (under its temporary name, or at
// `target` when only the fsync failed) and leaves the source as it was. For a
// file or symlink, a failure in 3 removes the placed copy again, so the move
// fails as a whole. For a folder, 3 removes only what was copied
// (children before their folder); a file added to the source meanwhile stays,
// and the folder holding it too (its removal fails with ENOTEMPTY). If 3 fails
// for a folder, the error is returned and the complete copy stays at `target`.
//
// Refused with EXDEV (nothing changed): a FIFO, device or socket, and a folder
// holding another mount (its files would be removed from that other device).
FsStatus move_across_devices(FileSystem& file_system, const path& source,
                             const FileStatus& source_status, const path& target);

}  // namespace velmaris::fs
