#pragma once

// Copying one regular file's bytes into a new file: the copy half of a move
// across devices, shared by move_across_devices and the moves that compose
// their own steps (a duplicate moved aside).

#include <cstdint>

#include "core/fs/file_system.h"

namespace velmaris::fs {

// Reads `source` (never following a symlink at its last component) to its
// end in reads of 1 MiB and writes every byte to `copy`, which it creates
// exclusively (O_EXCL: nothing at `copy` is ever replaced) with the
// permission bits of `source_status`; then gives the copy the access and
// modification times of `source_status` and fsyncs it. Returns the number of
// bytes copied, which the caller checks against the size it expects: a file
// that grew or shrank since `source_status` was taken is copied as it is now.
// Does not fsync the copy's folder.
//
// Fails with the OS error of the step that failed. The copy, once created, is
// removed again on failure; a file already at `copy` is never touched.
// REQUIRES: `source_status` describes `source` as lstat saw it.
FsResult<std::uint64_t> copy_file_contents(FileSystem& file_system, const path& source, const FileStatus& source_status,
                                           const path& copy);

}  // namespace velmaris::fs
