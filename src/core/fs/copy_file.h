#pragma once

// Copying one regular file's bytes into a new file: the copy half of a move
// across devices, shared by move_across_devices and the moves that compose
// their own steps (a duplicate moved aside), and the byte loop under the
// copies that leave their source in place (copy_file_into_place.h).

#include <cstdint>
#include <string>

#include "core/fs/file_system.h"
#include "core/fs/temporary_files.h"

namespace velmaris::fs {

enum class KernelCopy {
  kNo,   // reads of 1 MiB, each written out whole
  kTry,  // copy_range first; the read/write loop where the kernel refuses it
};

// Copies from the current position of `input` to its end into `output` and
// returns the number of bytes copied. With KernelCopy::kTry the bytes go
// through FileSystem::copy_range while it works; a first call refused as
// unsupported (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP) or one that reports the end
// of a file that is not empty (`expected_size`, as some pseudo and network
// file systems do) falls back to the read/write loop from where it stands.
// Any other failure is returned; `output` then holds a prefix of the bytes.
FsResult<std::uint64_t> copy_bytes(FileSystem& file_system, File& input, File& output, std::uint64_t expected_size,
                                   KernelCopy kernel_copy);

// The error of a copy whose byte count differs from the size its source had
// (the file changed while it was copied): EIO with the text
// "Copy of {source} has {actual} bytes, the source {expected} bytes".
FsError size_mismatch_error(const path& source, std::uint64_t expected, std::uint64_t actual);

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

struct CopiedTemporary {
  TemporaryFile temporary;  // still open, so still locked
  std::uint64_t bytes = 0;
};

// The same copy into a new temporary file beside `target`
// (create_temporary_beside), which is handed back open: the caller keeps it
// so until the copy has been renamed into place or removed. On failure the
// temporary file is removed again.
FsResult<CopiedTemporary> copy_file_to_temporary(FileSystem& file_system, const path& source,
                                                 const FileStatus& source_status, const path& target);

}  // namespace velmaris::fs
