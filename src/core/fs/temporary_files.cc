#include "core/fs/temporary_files.h"

#include <fcntl.h>

#include <cerrno>
#include <mutex>
#include <optional>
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

// The folders swept once for the whole process (sweep_once_per_process).
std::mutex process_swept_mutex;
std::unordered_set<std::string> process_swept_folders;

// `folder` as one text whatever its spelling ("a/./b/", "a/b"): lexically
// normal, without a trailing separator.
std::string normal_folder(const path& folder) {
  path normal = (folder.empty() ? path(".") : folder).lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.native();
}

// A candidate the sweep has taken: open, locked, and held in this process's
// record. Let go (the hold first, then the lock) once the sweep is done.
struct Taken {
  File file;
  LiveTemporaryHold hold;
};

// Opens the entry at `name`, examined as `examined`, without following a
// link or blocking (should the name have become a FIFO meanwhile, the open
// still returns), takes its lock and then its hold; none when it is not the
// entry examined, its lock is held (being written, or no locks here), or a
// writer of this process holds it (the lock does not tell where flock is
// per process).
std::optional<Taken> take_examined(FileSystem& file_system, const path& name, const FileStatus& examined, int flags) {
  auto opened = file_system.open(name, flags | O_NOFOLLOW | O_NONBLOCK);
  if (!opened) return std::nullopt;
  auto held = file_system.file_status(*opened);
  if (!held || held->type != examined.type || !same_file(*held, examined)) return std::nullopt;
  if (!file_system.try_lock(*opened)) return std::nullopt;
  std::optional<LiveTemporaryHold> hold = LiveTemporaryHold::for_sweep(*held);
  if (!hold) return std::nullopt;
  return Taken{std::move(*opened), std::move(*hold)};
}

// Whether the open folder `folder` is on `device` and is no mount's root.
bool may_enter(FileSystem& file_system, File& folder, std::uint64_t device) {
  auto status = file_system.file_status(folder);
  if (!status || status->type != FileType::kFolder || status->device != device) return false;
  auto mounted = file_system.is_mount_root(folder);
  return mounted && !*mounted;
}

// Removes what the open `folder` (on `device`) holds; returns whether it is
// empty now. Everything is reached through the descriptor of the folder
// that holds it, never by a path: a folder renamed, or swapped for a link,
// once it was opened leads nowhere else. A link is removed as a link; an
// entry on another device, or a folder that is (or may be) the root of a
// mount, stays where it is, and so do the folders holding it.
bool empty_folder(FileSystem& file_system, File& folder, std::uint64_t device) {
  auto entries = file_system.list_open_folder(folder);
  if (!entries) return false;
  bool emptied = true;
  for (const ListedEntry& entry : *entries) {
    if (entry.kind == ListedEntry::Kind::kFolder || entry.kind == ListedEntry::Kind::kUnknown) {
      auto inner = file_system.open_at(folder, entry.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK);
      if (inner) {
        emptied = may_enter(file_system, *inner, device) && empty_folder(file_system, *inner, device) &&
                  file_system.remove_at(folder, entry.name, true).has_value() && emptied;
        continue;
      }
      // ENOTDIR: not a folder (a file, or a link, which O_NOFOLLOW never
      // follows), removed below by its own name.
      if (inner.error_code() != ENOTDIR && inner.error_code() != ELOOP) {
        emptied = false;
        continue;
      }
    }
    // A name on another device (a file mounted there) fails with EBUSY.
    emptied = file_system.remove_at(folder, entry.name, false).has_value() && emptied;
  }
  return emptied;
}

// Removes one candidate: `entry` whose listed kind was `kind`.
bool remove_if_leftover(FileSystem& file_system, const path& entry, ListedEntry::Kind kind) {
  if (kind != ListedEntry::Kind::kRegular && kind != ListedEntry::Kind::kFolder &&
      kind != ListedEntry::Kind::kUnknown) {
    return false;
  }
  auto examined = file_system.lstat(entry);
  if (!examined) return false;
  if (examined->type == FileType::kRegular) {
    // Taken until the name is gone: a writer that made it a moment ago and
    // takes the lock or the hold after us must find the name removed.
    const std::optional<Taken> taken = take_examined(file_system, entry, *examined, O_RDONLY);
    if (!taken) return false;
    return file_system.unlink(entry).has_value();
  }
  if (examined->type != FileType::kFolder) return false;
  std::optional<Taken> taken = take_examined(file_system, entry, *examined, O_RDONLY | O_DIRECTORY);
  // A file system mounted at that name is not ours to empty.
  if (!taken || !may_enter(file_system, taken->file, examined->device)) return false;
  return empty_folder(file_system, taken->file, examined->device) && file_system.remove_folder(entry).has_value();
}

// Draws temporary names beside `target` until one is made that this process
// holds: make_at(name) creates the file or folder there and opens it (none:
// a sweep removed it first); remove_at(name) takes away one that could not
// be checked. The maker takes the lock of what it made, then its hold in
// this process's record, then checks that the name still names it. A sweep
// that took the lock (of another process, or where flock tells no opens of
// one process apart, of this one) or the hold first has removed the name by
// then, or is about to: that draw is given up to it for another. A sweep
// that wins every draw is taken as holding every name we try.
template <class MakeAt, class RemoveAt>
FsResult<TemporaryFile> create_held(FileSystem& file_system, const path& target, MakeAt make_at, RemoveAt remove_at) {
  for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
    path name = temporary_sibling(target);
    FsResult<std::optional<File>> made = make_at(name);
    if (!made) return std::unexpected(made.error());
    if (!*made) continue;
    File& file = **made;
    auto abandon = [&](FsError error) -> FsResult<TemporaryFile> {
      file.reset();
      remove_at(name);
      return std::unexpected(std::move(error));
    };
    auto locked = file_system.try_lock(file);
    if (!locked && locked.error_code() == EWOULDBLOCK) continue;
    auto created = file_system.file_status(file);
    if (!created) return abandon(created.error());
    // Held before the name is checked: a sweep of this process that has not
    // held it by now never will.
    std::optional<LiveTemporaryHold> hold = LiveTemporaryHold::for_writer(*created);
    if (!hold) continue;
    // Without locks (no sweep removes anything then) it is handed out
    // unlocked and unchecked.
    if (locked) {
      auto named = file_system.lstat(name);
      if (!named && named.error_code() != ENOENT) return abandon(named.error());
      if (!named || !same_file(*named, *created)) continue;
    }
    return TemporaryFile{std::move(name), std::move(file), std::move(*hold)};
  }
  return fs_error(EAGAIN);
}

}  // namespace

FsResult<TemporaryFile> create_temporary_beside(FileSystem& file_system, const path& target, mode_t mode) {
  return create_held(
      file_system, target,
      [&](const path& name) -> FsResult<std::optional<File>> {
        auto file = file_system.open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (!file) return std::unexpected(file.error());
        return std::optional<File>(std::move(*file));
      },
      [&](const path& name) { (void)file_system.unlink(name); });
}

FsResult<TemporaryFolder> create_temporary_folder_beside(FileSystem& file_system, const path& target, mode_t mode) {
  auto created = create_held(
      file_system, target,
      [&](const path& name) -> FsResult<std::optional<File>> {
        if (auto made = file_system.create_folder(name, mode); !made) return std::unexpected(made.error());
        auto folder = file_system.open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (!folder && folder.error_code() == ENOENT) return std::optional<File>();  // a sweep was quicker
        if (!folder) {
          (void)file_system.remove_folder(name);
          return std::unexpected(folder.error());
        }
        return std::optional<File>(std::move(*folder));
      },
      [&](const path& name) { (void)file_system.remove_folder(name); });
  if (!created) return std::unexpected(created.error());
  return TemporaryFolder{std::move(created->name), std::move(created->file), std::move(created->hold)};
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
  std::string normal = normal_folder(folder);
  if (!swept_folders.insert(normal).second) return;
  (void)remove_temporary_leftovers(file_system, normal);
}

void sweep_once_per_process(FileSystem& file_system, const path& folder) {
  std::string normal = normal_folder(folder);
  {
    const std::lock_guard lock(process_swept_mutex);
    if (!process_swept_folders.insert(normal).second) return;
  }
  (void)remove_temporary_leftovers(file_system, normal);
}

}  // namespace velmaris::fs
