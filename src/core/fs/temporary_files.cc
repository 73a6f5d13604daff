#include "core/fs/temporary_files.h"

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/fs/temporary_name.h"

namespace velmaris::fs {
namespace {

// A new name is drawn when a sweep took the file away; two draws in a row
// that lose to a sweep already mean a sweep holding every name we try.
constexpr int kCreateAttempts = 4;

bool same_file(const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

// The sweep open on this thread: its depth and the folders it met.
thread_local int sweep_depth = 0;
thread_local std::unordered_set<std::string> swept_folders;

// Removes one candidate: `file` whose listed kind was `kind`.
bool remove_if_leftover(FileSystem& file_system, const path& file, ListedEntry::Kind kind) {
  if (kind != ListedEntry::Kind::kRegular && kind != ListedEntry::Kind::kUnknown) return false;
  auto examined = file_system.lstat(file);
  if (!examined || examined->type != FileType::kRegular) return false;
  // O_NONBLOCK: should the name have become a FIFO meanwhile, the open still
  // returns, and the check below refuses it.
  auto opened = file_system.open(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!opened) return false;
  auto held = file_system.file_status(*opened);
  if (!held || held->type != FileType::kRegular || !same_file(*held, *examined)) return false;
  if (!file_system.try_lock(*opened)) return false;  // being written, or no locks here
  return file_system.unlink(file).has_value();
}

// Gives up a temporary file that could not be checked: removes it (ours,
// just created) and fails with `error`.
FsResult<TemporaryFile> remove_after(FileSystem& file_system, TemporaryFile& temporary, FsError error) {
  temporary.file.reset();
  (void)file_system.unlink(temporary.name);
  return std::unexpected(std::move(error));
}

}  // namespace

FsResult<TemporaryFile> create_temporary_beside(FileSystem& file_system, const path& target, mode_t mode) {
  for (int attempt = 1;; ++attempt) {
    path name = temporary_sibling(target);
    auto file = file_system.open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (!file) return std::unexpected(file.error());
    TemporaryFile temporary{std::move(name), std::move(*file)};
    auto locked = file_system.try_lock(temporary.file);
    if (!locked && locked.error_code() != EWOULDBLOCK) return temporary;  // a file system without locks
    if (locked) {
      // A sweep that took the lock before us has removed the name by now.
      auto named = file_system.lstat(temporary.name);
      if (!named && named.error_code() != ENOENT) return remove_after(file_system, temporary, named.error());
      if (named) {
        auto created = file_system.file_status(temporary.file);
        if (!created) return remove_after(file_system, temporary, created.error());
        if (same_file(*named, *created)) return temporary;
      }
    }
    // Otherwise a sweep holds the lock and removes the name: draw another.
    if (attempt == kCreateAttempts) return fs_error(EAGAIN);
  }
}

std::size_t remove_temporary_leftovers(FileSystem& file_system, const path& folder) {
  auto entries = file_system.list_folder_entries(folder);
  if (!entries) return 0;
  std::size_t removed = 0;
  for (const ListedEntry& entry : *entries) {
    if (!is_temporary_file_name(entry.name)) continue;
    if (remove_if_leftover(file_system, folder / entry.name, entry.kind)) ++removed;
  }
  return removed;
}

LeftoverSweep::LeftoverSweep() { ++sweep_depth; }

LeftoverSweep::~LeftoverSweep() {
  if (--sweep_depth == 0) swept_folders = {};
}

void sweep_before_writing_into(FileSystem& file_system, const path& folder) {
  if (sweep_depth == 0) return;
  const path normal = (folder.empty() ? path(".") : folder).lexically_normal();
  if (!swept_folders.insert(normal.native()).second) return;
  (void)remove_temporary_leftovers(file_system, normal);
}

}  // namespace velmaris::fs
