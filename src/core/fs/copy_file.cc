#include "core/fs/copy_file.h"

#include <fcntl.h>

#include <vector>

namespace velmaris::fs {
namespace {

constexpr std::size_t kCopyBufferBytes = 1 << 20;

FsResult<std::uint64_t> fill_copy(FileSystem& file_system, File& input, File& output, const FileStatus& source_status) {
  std::vector<char> buffer(kCopyBufferBytes);
  std::uint64_t copied = 0;
  for (;;) {
    auto count = file_system.read(input, buffer);
    if (!count) return std::unexpected(count.error());
    if (*count == 0) break;
    auto written = write_all(file_system, output, std::string_view(buffer.data(), *count));
    if (!written) return std::unexpected(written.error());
    copied += *count;
  }
  auto timed = file_system.set_times(output, source_status.accessed, source_status.modified);
  if (!timed) return std::unexpected(timed.error());
  auto synced = file_system.sync(output);
  if (!synced) return std::unexpected(synced.error());
  return copied;
}

}  // namespace

FsResult<std::uint64_t> copy_file_contents(FileSystem& file_system, const path& source, const FileStatus& source_status,
                                           const path& copy) {
  auto input = file_system.open(source, O_RDONLY | O_NOFOLLOW);
  if (!input) return std::unexpected(input.error());
  auto output = file_system.open(copy, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, source_status.permissions & 0777);
  if (!output) return std::unexpected(output.error());
  auto copied = fill_copy(file_system, *input, *output, source_status);
  output->reset();
  if (!copied) (void)file_system.unlink(copy);  // ours: created above
  return copied;
}

}  // namespace velmaris::fs
