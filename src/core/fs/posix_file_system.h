/*
 * Declares the FileSystem implementation that talks to the operating system directly: most
 * overrides wrap one POSIX or Linux call and return its errno as an FsError. The class keeps no
 * state, so the single instance() is shared by all callers.
 */
#pragma once

// The real file system: each operation is the system call its name says.

#include "core/fs/file_system.h"

namespace velmaris::fs {

class PosixFileSystem final : public FileSystem {
 public:
  // The process-wide instance (the class holds no state).
  static PosixFileSystem& instance();

  // mode matters only when flags create the file; O_CLOEXEC is always added.
  FsResult<File> open(const path& file, int flags, mode_t mode = 0) override;
  FsResult<std::size_t> read(File& file, std::span<char> buffer) override;
  FsResult<std::size_t> read_at(File& file, std::span<char> buffer, std::uint64_t offset) override;
  FsResult<std::size_t> write(File& file, std::string_view bytes) override;
  FsStatus truncate(File& file, std::uint64_t size) override;
  FsStatus sync(File& file) override;
  FsResult<FileStatus> file_status(File& file) override;
  FsStatus drop_cached_pages(File& file) override;
  FsStatus set_times(File& file, const timespec& accessed, const timespec& modified) override;
  FsStatus sync_folder(const path& folder) override;
  FsResult<std::size_t> copy_range(File& from, File& to, std::size_t max_bytes) override;
  FsStatus set_permissions(File& file, mode_t mode) override;
  FsStatus sync_file_system(const path& any_path) override;
  FsStatus try_lock(File& file) override;
  // Fails with ENOTSUP when the kernel does not report whether the file is a mount's root.
  FsResult<bool> is_mount_root(File& file) override;
  // Accepts only a single plain entry name, resolved against the open folder's descriptor rather
  // than any path.
  FsResult<File> open_at(File& folder, const std::string& name, int flags, mode_t mode = 0) override;
  FsResult<std::vector<ListedEntry>> list_open_folder(File& folder) override;
  FsStatus remove_at(File& folder, const std::string& name, bool is_folder) override;
  // rename_no_replace fails with EEXIST over an existing target; rename replaces it.
  FsStatus rename_no_replace(const path& from, const path& to) override;
  FsStatus rename(const path& from, const path& to) override;
  FsStatus link(const path& existing, const path& new_name) override;
  FsStatus symlink(const path& target, const path& link_path) override;
  FsResult<path> read_link(const path& link) override;
  FsResult<path> real_path(const path& file) override;
  FsStatus unlink(const path& file) override;
  FsResult<FileStatus> lstat(const path& file) override;
  FsResult<FileStatus> stat(const path& file) override;
  FsResult<std::string> read_file(const path& file) override;
  FsStatus create_folder(const path& folder, mode_t mode) override;
  FsStatus create_folders(const path& folder) override;
  FsStatus remove_folder(const path& folder) override;
  FsResult<std::vector<std::string>> list_folder(const path& folder) override;
  FsResult<std::vector<ListedEntry>> list_folder_entries(const path& folder) override;
};

}  // namespace velmaris::fs
