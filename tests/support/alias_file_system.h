#pragma once

// A file system in which one folder is seen a second time under another
// path, as `mount --bind TARGET ALIAS` shows it, for tests that may not
// mount: every operation on a path at or below `alias` acts on the same
// place below `target` (so stat gives the target's device and inode), while
// real_path keeps the alias's spelling, as no link leads there. Paths that
// reach the alias through a link are not mapped. Everything else goes to
// the real file system.
//
// With an `alias` that is not there and differs from `target` only in
// letter case, it stands in for a volume that ignores case (exFAT, FAT):
// the other spelling reaches the folder, and listings show only its own.

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/fs/file_system.h"
#include "core/fs/posix_file_system.h"

namespace velmaris::testing {

class AliasFileSystem final : public fs::FileSystem {
 public:
  using path = std::filesystem::path;

  // REQUIRES: both are absolute real paths (no link, ".", ".." or trailing
  // "/"). Listings of its parent name `alias` only where it exists as a
  // folder.
  AliasFileSystem(path target, path alias) : target_(std::move(target)), alias_(std::move(alias)) {}

  fs::FsResult<fs::File> open(const path& file, int flags, mode_t mode = 0) override {
    return real_.open(mapped(file), flags, mode);
  }
  fs::FsResult<std::size_t> read(fs::File& file, std::span<char> buffer) override { return real_.read(file, buffer); }
  fs::FsResult<std::size_t> read_at(fs::File& file, std::span<char> buffer, std::uint64_t offset) override {
    return real_.read_at(file, buffer, offset);
  }
  fs::FsResult<std::size_t> write(fs::File& file, std::string_view bytes) override { return real_.write(file, bytes); }
  fs::FsStatus truncate(fs::File& file, std::uint64_t size) override { return real_.truncate(file, size); }
  fs::FsStatus sync(fs::File& file) override { return real_.sync(file); }
  fs::FsResult<fs::FileStatus> file_status(fs::File& file) override { return real_.file_status(file); }
  fs::FsStatus drop_cached_pages(fs::File& file) override { return real_.drop_cached_pages(file); }
  fs::FsStatus set_times(fs::File& file, const timespec& accessed, const timespec& modified) override {
    return real_.set_times(file, accessed, modified);
  }
  fs::FsStatus sync_folder(const path& folder) override { return real_.sync_folder(mapped(folder)); }
  fs::FsResult<std::size_t> copy_range(fs::File& from, fs::File& to, std::size_t max_bytes) override {
    return real_.copy_range(from, to, max_bytes);
  }
  fs::FsStatus set_permissions(fs::File& file, mode_t mode) override { return real_.set_permissions(file, mode); }
  fs::FsStatus sync_file_system(const path& any_path) override { return real_.sync_file_system(mapped(any_path)); }
  fs::FsStatus try_lock(fs::File& file) override { return real_.try_lock(file); }
  fs::FsStatus rename_no_replace(const path& from, const path& to) override {
    return real_.rename_no_replace(mapped(from), mapped(to));
  }
  fs::FsStatus rename(const path& from, const path& to) override { return real_.rename(mapped(from), mapped(to)); }
  fs::FsStatus link(const path& existing, const path& new_name) override {
    return real_.link(mapped(existing), mapped(new_name));
  }
  fs::FsStatus symlink(const path& target, const path& link_path) override {
    return real_.symlink(target, mapped(link_path));
  }
  fs::FsResult<path> read_link(const path& link) override { return real_.read_link(mapped(link)); }
  fs::FsResult<path> real_path(const path& file) override {
    auto real = real_.real_path(mapped(file));
    if (!real || !below(file, alias_) || !below(*real, target_)) return real;
    const path rest = real->lexically_relative(target_);
    return rest == "." ? alias_ : alias_ / rest;
  }
  fs::FsStatus unlink(const path& file) override { return real_.unlink(mapped(file)); }
  fs::FsResult<fs::FileStatus> lstat(const path& file) override { return real_.lstat(mapped(file)); }
  fs::FsResult<fs::FileStatus> stat(const path& file) override { return real_.stat(mapped(file)); }
  fs::FsResult<std::string> read_file(const path& file) override { return real_.read_file(mapped(file)); }
  fs::FsStatus create_folder(const path& folder, mode_t mode) override {
    return real_.create_folder(mapped(folder), mode);
  }
  fs::FsStatus create_folders(const path& folder) override { return real_.create_folders(mapped(folder)); }
  fs::FsStatus remove_folder(const path& folder) override { return real_.remove_folder(mapped(folder)); }
  fs::FsResult<std::vector<std::string>> list_folder(const path& folder) override {
    return real_.list_folder(mapped(folder));
  }
  fs::FsResult<std::vector<fs::ListedEntry>> list_folder_entries(const path& folder) override {
    return real_.list_folder_entries(mapped(folder));
  }

 private:
  // Whether `file` is `folder` or lies below it, by its components as written.
  static bool below(const path& file, const path& folder) {
    const path normal = file.lexically_normal();
    return std::mismatch(folder.begin(), folder.end(), normal.begin(), normal.end()).first == folder.end();
  }

  path mapped(const path& file) const {
    if (!below(file, alias_)) return file;
    const path rest = file.lexically_normal().lexically_relative(alias_);
    return rest == "." ? target_ : target_ / rest;
  }

  fs::FileSystem& real_ = fs::PosixFileSystem::instance();
  path target_;
  path alias_;
};

}  // namespace velmaris::testing
