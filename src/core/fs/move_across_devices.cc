#include "core/fs/move_across_devices.h"

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "core/fs/copy_file.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_files.h"
#include "core/fs/temporary_name.h"

namespace velmaris::fs {
namespace {

// What was copied, in the order it may be removed (children before folders).
struct CopiedEntry {
  path source;
  bool is_folder;
};

FsStatus size_mismatch(const path& source, std::uint64_t expected, std::uint64_t actual) {
  return std::unexpected(size_mismatch_error(source, expected, actual));
}

// Checks a finished copy at `copy` of `copied` bytes against the size its
// source had.
FsStatus check_copy_size(FileSystem& file_system, const path& source, const FileStatus& status, std::uint64_t copied,
                         const path& copy) {
  if (copied != status.size) return size_mismatch(source, status.size, copied);
  auto written_status = file_system.lstat(copy);
  if (!written_status) return std::unexpected(written_status.error());
  if (written_status->size != status.size) {
    return size_mismatch(source, status.size, written_status->size);
  }
  return fs_ok();
}

FsStatus copy_regular_file(FileSystem& file_system, const path& source, const FileStatus& status, const path& copy) {
  auto copied = copy_file_contents(file_system, source, status, copy);
  if (!copied) return std::unexpected(copied.error());
  return check_copy_size(file_system, source, status, *copied, copy);
}

// A regular file moved on its own: its copy is a temporary file beside the
// target, locked until it has been placed.
FsResult<TemporaryFile> copy_regular_file_beside(FileSystem& file_system, const path& source, const FileStatus& status,
                                                 const path& target) {
  auto copied = copy_file_to_temporary(file_system, source, status, target);
  if (!copied) return std::unexpected(copied.error());
  auto checked = check_copy_size(file_system, source, status, copied->bytes, copied->temporary.name);
  if (!checked) {
    copied->temporary.file.reset();
    (void)file_system.unlink(copied->temporary.name);
    return std::unexpected(checked.error());
  }
  return std::move(copied->temporary);
}

FsStatus copy_symlink(FileSystem& file_system, const path& source, const path& copy) {
  auto link_text = file_system.read_link(source);
  if (!link_text) return std::unexpected(link_text.error());
  return file_system.symlink(*link_text, copy);
}

FsStatus copy_entry(FileSystem& file_system, const path& source, const FileStatus& status, const path& copy,
                    std::uint64_t tree_device, std::vector<CopiedEntry>& copied);

// Copies what the folder `source` holds into the folder `copy`, made a
// moment ago, and fsyncs `copy`; then appends `source` to `copied`.
FsStatus copy_folder_contents(FileSystem& file_system, const path& source, const path& copy, std::uint64_t tree_device,
                              std::vector<CopiedEntry>& copied) {
  auto names = file_system.list_folder(source);
  if (!names) return std::unexpected(names.error());
  for (const std::string& name : *names) {
    auto child = file_system.lstat(source / name);
    if (!child) return std::unexpected(child.error());
    auto done = copy_entry(file_system, source / name, *child, copy / name, tree_device, copied);
    if (!done) return done;
  }
  auto synced = file_system.sync_folder(copy);
  if (!synced) return synced;
  copied.push_back({source, true});
  return fs_ok();
}

mode_t folder_copy_mode(const FileStatus& status) { return (status.permissions & 0777) | 0700; }

// Copies one entry of the tree; appends what it copied to `copied`.
FsStatus copy_entry(FileSystem& file_system, const path& source, const FileStatus& status,
                    const path& copy, std::uint64_t tree_device, std::vector<CopiedEntry>& copied) {
  switch (status.type) {
    case FileType::kRegular: {
      auto done = copy_regular_file(file_system, source, status, copy);
      if (!done) return done;
      copied.push_back({source, false});
      return fs_ok();
    }
    case FileType::kSymlink: {
      auto done = copy_symlink(file_system, source, copy);
      if (!done) return done;
      copied.push_back({source, false});
      return fs_ok();
    }
    case FileType::kFolder: {
      if (status.device != tree_device) return fs_error(EXDEV);
      auto created = file_system.create_folder(copy, folder_copy_mode(status));
      if (!created) return created;
      return copy_folder_contents(file_system, source, copy, tree_device, copied);
    }
    case FileType::kOther: return fs_error(EXDEV);
  }
  return fs_error(EXDEV);
}

// Removes a tree this process created (the temporary copy), not following
// symlinks. Best effort: it runs on a failure path whose error is reported.
void remove_created_tree(FileSystem& file_system, const path& root) {
  auto status = file_system.lstat(root);
  if (!status) return;
  if (status->type != FileType::kFolder) {
    (void)file_system.unlink(root);
    return;
  }
  auto names = file_system.list_folder(root);
  if (names) {
    for (const std::string& name : *names) remove_created_tree(file_system, root / name);
  }
  (void)file_system.remove_folder(root);
}

FsStatus remove_copied_source(FileSystem& file_system, const std::vector<CopiedEntry>& copied) {
  for (const CopiedEntry& entry : copied) {
    auto removed = entry.is_folder ? file_system.remove_folder(entry.source)
                                   : file_system.unlink(entry.source);
    if (!removed) return removed;
  }
  return fs_ok();
}

}  // namespace

FsStatus move_across_devices(FileSystem& file_system, const path& source,
                             const FileStatus& source_status, const path& target) {
  if (source_status.type == FileType::kOther) return fs_error(EXDEV);

  // Refuse early when the target exists; the final rename checks again.
  auto existing = file_system.lstat(target);
  if (existing) return fs_error(EEXIST);
  if (existing.error_code() != ENOENT) return std::unexpected(existing.error());

  path copy;
  std::vector<CopiedEntry> copied;
  // The temporary file or folder, open (and so locked) until the move is
  // over: a sweep never takes a half-made copy for a leftover.
  std::optional<TemporaryFile> held_file;
  std::optional<TemporaryFolder> held_folder;
  if (source_status.type == FileType::kRegular) {
    auto done = copy_regular_file_beside(file_system, source, source_status, target);
    if (!done) return std::unexpected(done.error());
    copy = done->name;
    held_file = std::move(*done);
    copied.push_back({source, false});
  } else if (source_status.type == FileType::kFolder) {
    auto made = create_temporary_folder_beside(file_system, target, folder_copy_mode(source_status));
    if (!made) return std::unexpected(made.error());
    copy = made->name;
    held_folder = std::move(*made);
    auto done = copy_folder_contents(file_system, source, copy, source_status.device, copied);
    if (!done) {
      remove_created_tree(file_system, copy);
      return done;
    }
  } else {
    copy = temporary_sibling(target);
    auto done = copy_symlink(file_system, source, copy);
    if (!done) {
      remove_created_tree(file_system, copy);
      return done;
    }
    copied.push_back({source, false});
  }
  auto placed = rename_without_replacing(file_system, copy, target);
  if (!placed) {
    remove_created_tree(file_system, copy);
    return placed;
  }
  // Placed: no longer a temporary (it keeps its inode under its new name).
  held_file.reset();
  held_folder.reset();
  const path target_folder = target.has_parent_path() ? target.parent_path() : path(".");
  auto synced = file_system.sync_folder(target_folder);
  if (!synced) {
    // Not known to be durable: take the copy away again (it is ours, placed
    // a moment ago) and leave the source as it was.
    remove_created_tree(file_system, target);
    return synced;
  }

  auto removed = remove_copied_source(file_system, copied);
  if (!removed && source_status.type != FileType::kFolder) {
    // The source is still whole: take the copy away so the move failed as a
    // whole rather than leaving two files.
    (void)file_system.unlink(target);
  }
  return removed;
}

}  // namespace velmaris::fs
