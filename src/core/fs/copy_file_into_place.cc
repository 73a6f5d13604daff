#include "core/fs/copy_file_into_place.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "core/fs/copy_file.h"
#include "core/fs/free_name.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_files.h"

namespace velmaris::fs {
namespace {

struct TemporaryCopy {
  TemporaryFile temporary;  // open until placed or removed
  std::uint64_t bytes = 0;
};

// The error for something at a copy's target that is never replaced.
FsError not_replaceable(FileType type) { return fs_error(type == FileType::kFolder ? EISDIR : EEXIST).error(); }

FsResult<TemporaryCopy> copy_to_temporary(FileSystem& file_system, const path& source, const path& target) {
  // Told before any open: opening a FIFO waits for a writer, and reading a
  // device like /dev/zero never ends.
  auto status = file_system.stat(source);
  if (!status) return std::unexpected(status.error());
  if (status->type != FileType::kRegular) return fs_error(status->type == FileType::kFolder ? EISDIR : EINVAL);

  // O_NONBLOCK: should the name have been swapped for a FIFO since the
  // check, the open still returns; the file found open is checked again.
  auto input = file_system.open(source, O_RDONLY | O_NONBLOCK);
  if (!input) return std::unexpected(input.error());
  auto opened = file_system.file_status(*input);
  if (!opened) return std::unexpected(opened.error());
  if (opened->type != FileType::kRegular) return fs_error(EINVAL);

  auto output = create_temporary_beside(file_system, target, 0600);
  if (!output) return std::unexpected(output.error());
  auto fail = [&](FsError error) -> FsResult<TemporaryCopy> {
    output->file.reset();
    (void)file_system.unlink(output->name);  // ours: created above
    return std::unexpected(std::move(error));
  };

  auto copied = copy_bytes(file_system, *input, output->file, opened->size, KernelCopy::kTry);
  if (!copied) return fail(copied.error());
  if (*copied != opened->size) return fail(size_mismatch_error(source, opened->size, *copied));
  auto permitted = file_system.set_permissions(output->file, opened->permissions & 07777);
  if (!permitted) return fail(permitted.error());
  // The source's times as well, as `cp -a` keeps them, so that a later sync
  // by size and time finds the copy current. Where the target's file system
  // cannot take them the copy stands all the same.
  (void)file_system.set_times(output->file, opened->accessed, opened->modified);
  return TemporaryCopy{std::move(*output), *copied};
}

// OK when nothing is at `target` or a regular file that may be replaced.
FsStatus check_replaceable(FileSystem& file_system, const path& target) {
  auto existing = file_system.lstat(target);
  if (existing) {
    if (existing->type != FileType::kRegular) return std::unexpected(not_replaceable(existing->type));
    return fs_ok();
  }
  if (existing.error_code() == ENOENT) return fs_ok();
  return std::unexpected(existing.error());
}

}  // namespace

FsResult<std::uint64_t> copy_file_replacing(FileSystem& file_system, const path& source, const path& target) {
  sweep_before_writing_into(file_system, target.parent_path());
  if (auto replaceable = check_replaceable(file_system, target); !replaceable) {
    return std::unexpected(replaceable.error());
  }
  auto copy = copy_to_temporary(file_system, source, target);
  if (!copy) return std::unexpected(copy.error());
  // Checked again: the copy took a while, and something else may have been
  // put at the target meanwhile. (A narrow race remains between this check
  // and the rename.)
  auto placed = check_replaceable(file_system, target);
  if (placed) placed = file_system.rename(copy->temporary.name, target);
  if (!placed) {
    (void)file_system.unlink(copy->temporary.name);
    return std::unexpected(placed.error());
  }
  return copy->bytes;
}

FsResult<PlacedCopy> copy_file_under_free_name(FileSystem& file_system, const path& source, const path& folder,
                                               std::string_view name, std::string_view reserved_name) {
  auto copy = copy_to_temporary(file_system, source, folder / std::string(name));
  if (!copy) return std::unexpected(copy.error());
  auto placed = place_under_free_name(
      file_system, folder, name,
      [&](const path& candidate) { return rename_without_replacing(file_system, copy->temporary.name, candidate); },
      reserved_name);
  if (!placed) {
    (void)file_system.unlink(copy->temporary.name);
    return std::unexpected(placed.error());
  }
  return PlacedCopy{*placed, copy->bytes};
}

}  // namespace velmaris::fs
