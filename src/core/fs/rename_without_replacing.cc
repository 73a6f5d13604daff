#include "core/fs/rename_without_replacing.h"

#include <cerrno>

#include "core/fs/temporary_files.h"

namespace velmaris::fs {
namespace {

bool flag_refused(int error) { return error == EINVAL || error == ENOSYS; }

bool hard_links_unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

FsStatus check_then_rename(FileSystem& file_system, const path& from, const path& to) {
  auto existing = file_system.lstat(to);
  if (existing) return fs_error(EEXIST);
  if (existing.error_code() != ENOENT) return std::unexpected(existing.error());
  return file_system.rename(from, to);
}

}  // namespace

FsStatus rename_without_replacing(FileSystem& file_system, const path& from, const path& to) {
  sweep_before_writing_into(file_system, to.parent_path());
  auto renamed = file_system.rename_no_replace(from, to);
  if (renamed || !flag_refused(renamed.error_code())) return renamed;

  auto source = file_system.lstat(from);
  if (!source) return std::unexpected(source.error());
  if (source->type != FileType::kRegular) return check_then_rename(file_system, from, to);

  auto linked = file_system.link(from, to);
  if (!linked) {
    if (hard_links_unsupported(linked.error_code())) {
      return check_then_rename(file_system, from, to);
    }
    return linked;
  }
  auto unlinked = file_system.unlink(from);
  if (!unlinked) {
    // Undo the second name so the file stays where it was. This removes only
    // the name we just made: `to` did not exist before (link checked it).
    (void)file_system.unlink(to);
    return unlinked;
  }
  return fs_ok();
}

}  // namespace velmaris::fs
