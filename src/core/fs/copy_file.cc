/*
 * Copies an open file's bytes either through the file system's copy_range, in calls of up to 1
 * GiB, or through a 1 MiB read/write loop. The two whole-file copies are built on top: one into a
 * freshly created exclusive file, one into a temporary file beside a target. Both go through
 * fill_copy, which uses only the read/write loop, then stamps the source's times and fsyncs. On
 * failure both close and unlink the file they created.
 */
#include "core/fs/copy_file.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>
#include <vector>

namespace velmaris::fs {
namespace {

constexpr std::size_t kCopyBufferBytes = 1 << 20;
// One kernel copy moves at most this much, so that a huge file is still
// copied in a bounded number of calls without holding anything in memory.
constexpr std::size_t kKernelCopyBytes = std::size_t{1} << 30;

// These errors mean the kernel will not copy between these two files, as opposed to a real I/O
// failure.
bool kernel_copy_unsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

FsResult<std::uint64_t> read_write_loop(FileSystem& file_system, File& input, File& output) {
  std::vector<char> buffer(kCopyBufferBytes);
  std::uint64_t copied = 0;
  for (;;) {
    auto count = file_system.read(input, buffer);
    if (!count) return std::unexpected(count.error());
    // A read of 0 bytes is the end of the input.
    if (*count == 0) return copied;
    auto written = write_all(file_system, output, std::string_view(buffer.data(), *count));
    if (!written) return std::unexpected(written.error());
    copied += *count;
  }
}

FsResult<std::uint64_t> fill_copy(FileSystem& file_system, File& input, File& output, const FileStatus& source_status) {
  // KernelCopy::kNo, so the whole-file copies never go through copy_range.
  auto copied = copy_bytes(file_system, input, output, source_status.size, KernelCopy::kNo);
  if (!copied) return copied;
  // The times are set before the fsync, so the fsync also flushes them.
  auto timed = file_system.set_times(output, source_status.accessed, source_status.modified);
  if (!timed) return std::unexpected(timed.error());
  auto synced = file_system.sync(output);
  if (!synced) return std::unexpected(synced.error());
  return copied;
}

}  // namespace

FsError size_mismatch_error(const path& source, std::uint64_t expected, std::uint64_t actual) {
  return FsError{EIO, fmt::format("Copy of {} has {} bytes, the source {} bytes", source.string(), actual, expected)};
}

FsResult<std::uint64_t> copy_bytes(FileSystem& file_system, File& input, File& output, std::uint64_t expected_size,
                                   KernelCopy kernel_copy) {
  std::uint64_t copied = 0;
  if (kernel_copy == KernelCopy::kTry) {
    for (;;) {
      auto count = file_system.copy_range(input, output, kKernelCopyBytes);
      if (!count) {
        // Only a refusal before any byte moved falls back. Once some bytes went through
        // copy_range, even these errors are returned.
        if (copied == 0 && kernel_copy_unsupported(count.error_code())) break;
        return std::unexpected(count.error());
      }
      if (*count == 0) {
        // Example: expected_size 4096 and a first copy_range that returns 0 falls back to the
        // loop. With expected_size 0, the 0 is the true end and 0 is returned.
        if (copied == 0 && expected_size > 0) break;  // refused in silence
        return copied;
      }
      copied += *count;
    }
  }
  // kNo lands here directly. After a fallback, copied is 0 and the loop reads from the unchanged
  // position.
  auto rest = read_write_loop(file_system, input, output);
  if (!rest) return rest;
  return copied + *rest;
}

FsResult<std::uint64_t> copy_file_contents(FileSystem& file_system, const path& source, const FileStatus& source_status,
                                           const path& copy) {
  auto input = file_system.open(source, O_RDONLY | O_NOFOLLOW);
  if (!input) return std::unexpected(input.error());
  // Only the permission bits are kept, without setuid, setgid or sticky, and the umask can narrow
  // them further.
  auto output = file_system.open(copy, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, source_status.permissions & 0777);
  if (!output) return std::unexpected(output.error());
  auto copied = fill_copy(file_system, *input, *output, source_status);
  // The copy is closed on success as well as failure, and it is closed before any unlink.
  output->reset();
  // A failed unlink is ignored; the copy's own error is what is returned.
  if (!copied) (void)file_system.unlink(copy);  // ours: created above
  return copied;
}

FsResult<CopiedTemporary> copy_file_to_temporary(FileSystem& file_system, const path& source,
                                                 const FileStatus& source_status, const path& target) {
  auto input = file_system.open(source, O_RDONLY | O_NOFOLLOW);
  if (!input) return std::unexpected(input.error());
  // The source is opened first, so a missing source leaves nothing to clean up.
  auto temporary = create_temporary_beside(file_system, target, source_status.permissions & 0777);
  if (!temporary) return std::unexpected(temporary.error());
  auto copied = fill_copy(file_system, *input, temporary->file, source_status);
  if (!copied) {
    temporary->file.reset();
    (void)file_system.unlink(temporary->name);  // ours: created above
    return std::unexpected(copied.error());
  }
  // The temporary file is moved out still open, so its lock and hold pass to the caller.
  return CopiedTemporary{std::move(*temporary), *copied};
}

}  // namespace velmaris::fs
