/*
 * Renames without replacing the target when source and target share a file system; only an EXDEV
 * failure falls back to copying across devices, using the source's own lstat status.
 */
#include "core/fs/move_file.h"

#include <cerrno>

#include "core/fs/move_across_devices.h"
#include "core/fs/rename_without_replacing.h"

namespace velmaris::fs {

Status move_file(FileSystem& file_system, const path& source, const path& target) {
  auto renamed = rename_without_replacing(file_system, source, target);
  if (renamed) return Ok();
  // Any other rename error, EEXIST included, ends the move as is.
  if (renamed.error_code() != EXDEV) return to_error(renamed);

  auto source_status = file_system.lstat(source);
  if (!source_status) return to_error(source_status);
  auto moved = move_across_devices(file_system, source, *source_status, target);
  if (!moved) return to_error(moved);
  return Ok();
}

}  // namespace velmaris::fs
