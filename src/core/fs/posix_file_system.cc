/*
 * Implements FileSystem with direct system calls. Path-taking methods refuse a path holding a NUL
 * byte before calling C, and a failed call becomes an FsError carrying errno. Calls a signal can
 * interrupt are mostly retried on EINTR. Listings go through read_entries, which skips "." and
 * ".." and tells readdir's end from its errors.
 */
#include "core/fs/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "core/text/file_names.h"

namespace velmaris::fs {
namespace {

// A path with a NUL byte would be cut short by the C interface and name a
// different file, so it is refused before any call.
bool has_nul(const path& file) { return file.native().find('\0') != std::string::npos; }

// Expects the 0-or-nonzero return of a call that sets errno, and must run straight after it,
// before anything else can overwrite errno.
FsStatus status_of(int return_value) {
  if (return_value != 0) return fs_error(errno);
  return fs_ok();
}

// Maps the mode's type bits onto four kinds, so FIFOs, sockets and devices all become kOther;
// device and inode are kept as the pair that tells whether two names are one file.
FileStatus to_file_status(const struct stat& info) {
  FileStatus status;
  if (S_ISREG(info.st_mode)) {
    status.type = FileType::kRegular;
  } else if (S_ISDIR(info.st_mode)) {
    status.type = FileType::kFolder;
  } else if (S_ISLNK(info.st_mode)) {
    status.type = FileType::kSymlink;
  } else {
    status.type = FileType::kOther;
  }
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  // 07777 keeps permission bits with setuid, setgid and sticky, and drops the file type bits.
  status.permissions = info.st_mode & 07777;
  status.accessed = info.st_atim;
  status.modified = info.st_mtim;
  return status;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// DT_UNKNOWN stays apart from kOther: file systems that do not fill d_type report it, and callers
// must then learn the type by opening or lstat.
ListedEntry::Kind listed_kind(unsigned char type) {
  switch (type) {
    case DT_REG: return ListedEntry::Kind::kRegular;
    case DT_DIR: return ListedEntry::Kind::kFolder;
    case DT_LNK: return ListedEntry::Kind::kSymlink;
    case DT_UNKNOWN: return ListedEntry::Kind::kUnknown;
    default: return ListedEntry::Kind::kOther;
  }
}

// Calls add(entry) for each entry of the open `dir` but "." and "..".
template <class Add>
FsStatus read_entries(const std::unique_ptr<DIR, DirCloser>& dir, Add&& add) {
  for (;;) {
    // readdir returns null both at the end and on error, so errno is cleared first and read
    // afterwards to tell them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return fs_error(errno);
      return fs_ok();
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    add(*entry);
  }
}

// The same for `folder`. opendir opens the folder close-on-exec with two
// calls fewer than open and fdopendir (a walk lists thousands of folders).
template <class Add>
FsStatus read_folder(const path& folder, Add&& add) {
  if (has_nul(folder)) return fs_error(EINVAL);
  // The unique_ptr closes the stream on every return, a failing readdir included.
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (dir == nullptr) return fs_error(errno);
  return read_entries(dir, add);
}

ListedEntry listed_entry(const dirent& entry) { return ListedEntry{entry.d_name, listed_kind(entry.d_type)}; }

}  // namespace

// A function-local static, built on the first call; C++ makes that first construction thread-safe.
PosixFileSystem& PosixFileSystem::instance() {
  static PosixFileSystem file_system;
  return file_system;
}

FsResult<File> PosixFileSystem::open(const path& file, int flags, mode_t mode) {
  if (has_nul(file)) return fs_error(EINVAL);
  int fd;
  // Retried only on EINTR; O_CLOEXEC is always added so the descriptor is not inherited across
  // exec.
  do {
    fd = ::open(file.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fs_error(errno);
  return File(fd);
}

FsResult<std::size_t> PosixFileSystem::read(File& file, std::span<char> buffer) {
  ssize_t count;
  do {
    count = ::read(file.fd(), buffer.data(), buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return fs_error(errno);
  return static_cast<std::size_t>(count);
}

FsResult<std::size_t> PosixFileSystem::read_at(File& file, std::span<char> buffer, std::uint64_t offset) {
  // An offset above off_t's maximum would turn negative in the cast below, so it is refused first;
  // pread leaves the descriptor's own position unchanged.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return fs_error(EINVAL);
  ssize_t count;
  do {
    count = ::pread(file.fd(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) return fs_error(errno);
  return static_cast<std::size_t>(count);
}

FsResult<std::size_t> PosixFileSystem::write(File& file, std::string_view bytes) {
  ssize_t count;
  do {
    count = ::write(file.fd(), bytes.data(), bytes.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return fs_error(errno);
  return static_cast<std::size_t>(count);
}

FsStatus PosixFileSystem::truncate(File& file, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return fs_error(EINVAL);
  int result;
  do {
    result = ::ftruncate(file.fd(), static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return status_of(result);
}

FsStatus PosixFileSystem::sync(File& file) { return status_of(::fsync(file.fd())); }

FsResult<FileStatus> PosixFileSystem::file_status(File& file) {
  struct stat info;
  if (::fstat(file.fd(), &info) != 0) return fs_error(errno);
  return to_file_status(info);
}

FsStatus PosixFileSystem::drop_cached_pages(File& file) {
  // posix_fadvise returns the error number instead of setting errno.
  const int error = ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_DONTNEED);
  if (error != 0) return fs_error(error);
  return fs_ok();
}

FsStatus PosixFileSystem::set_times(File& file, const timespec& accessed,
                                    const timespec& modified) {
  const timespec times[2] = {accessed, modified};
  return status_of(::futimens(file.fd(), times));
}

// With null offsets copy_file_range works at both descriptors' current positions and moves them
// on; 0 means the source had nothing left.
FsResult<std::size_t> PosixFileSystem::copy_range(File& from, File& to, std::size_t max_bytes) {
  ssize_t count;
  do {
    count = ::copy_file_range(from.fd(), nullptr, to.fd(), nullptr, max_bytes, 0);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return fs_error(errno);
  return static_cast<std::size_t>(count);
}

FsStatus PosixFileSystem::set_permissions(File& file, mode_t mode) { return status_of(::fchmod(file.fd(), mode)); }

FsStatus PosixFileSystem::sync_file_system(const path& any_path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO; syncfs then flushes the whole file system
  // holding the path, not only this file.
  auto opened = open(any_path, O_RDONLY | O_NONBLOCK);
  if (!opened) return std::unexpected(opened.error());
  return status_of(::syncfs(opened->fd()));
}

FsStatus PosixFileSystem::try_lock(File& file) {
  int result;
  do {
    // Exclusive and non-blocking: a lock held elsewhere fails at once with EWOULDBLOCK instead of
    // waiting.
    result = ::flock(file.fd(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return status_of(result);
}

FsResult<bool> PosixFileSystem::is_mount_root(File& file) {
  struct statx info {};
  // An empty path with AT_EMPTY_PATH makes statx describe the open descriptor itself.
  if (::statx(file.fd(), "", AT_EMPTY_PATH, 0, &info) != 0) return fs_error(errno);
  // Without the attribute in the mask the kernel cannot say, so the answer is ENOTSUP rather than
  // a guessed false.
  if ((info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0) return fs_error(ENOTSUP);
  return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

FsResult<File> PosixFileSystem::open_at(File& folder, const std::string& name, int flags, mode_t mode) {
  // The name must stay in the folder: one entry, never "." or "..".
  if (!text::is_plain_name(name)) return fs_error(EINVAL);
  int fd;
  do {
    // Resolved against the folder's descriptor, so a later rename of that folder does not redirect
    // this open.
    fd = ::openat(folder.fd(), name.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fs_error(errno);
  return File(fd);
}

FsResult<std::vector<ListedEntry>> PosixFileSystem::list_open_folder(File& folder) {
  // A descriptor of its own, so the listing starts at the first entry and
  // leaves `folder` as it was.
  const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fs_error(errno);
  // On success the DIR owns fd and closedir closes it; on failure it does not, so fd is closed
  // here, after saving errno, which close may change.
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return fs_error(error);
  }
  std::vector<ListedEntry> entries;
  auto read = read_entries(dir, [&](const dirent& entry) { entries.push_back(listed_entry(entry)); });
  if (!read) return std::unexpected(read.error());
  return entries;
}

FsStatus PosixFileSystem::remove_at(File& folder, const std::string& name, bool is_folder) {
  if (!text::is_plain_name(name)) return fs_error(EINVAL);
  // AT_REMOVEDIR makes unlinkat act as rmdir, which fails on a folder that still has entries.
  return status_of(::unlinkat(folder.fd(), name.c_str(), is_folder ? AT_REMOVEDIR : 0));
}

// fsync on the open folder makes changes to its entries, such as a rename into it, durable.
FsStatus PosixFileSystem::sync_folder(const path& folder) {
  auto opened = open(folder, O_RDONLY | O_DIRECTORY);
  if (!opened) return std::unexpected(opened.error());
  return sync(*opened);
}

FsStatus PosixFileSystem::rename_no_replace(const path& from, const path& to) {
  if (has_nul(from) || has_nul(to)) return fs_error(EINVAL);
  // The kernel fails with EEXIST when `to` exists, and with EINVAL where the file system does not
  // support the flag.
  return status_of(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

FsStatus PosixFileSystem::rename(const path& from, const path& to) {
  if (has_nul(from) || has_nul(to)) return fs_error(EINVAL);
  return status_of(::rename(from.c_str(), to.c_str()));
}

FsStatus PosixFileSystem::link(const path& existing, const path& new_name) {
  if (has_nul(existing) || has_nul(new_name)) return fs_error(EINVAL);
  // linkat without AT_SYMLINK_FOLLOW links a symlink itself.
  return status_of(::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, new_name.c_str(), 0));
}

FsStatus PosixFileSystem::symlink(const path& target, const path& link_path) {
  if (has_nul(target) || has_nul(link_path)) return fs_error(EINVAL);
  return status_of(::symlink(target.c_str(), link_path.c_str()));
}

FsResult<path> PosixFileSystem::read_link(const path& link) {
  if (has_nul(link)) return fs_error(EINVAL);
  // readlink adds no NUL and reports no truncation: with 256 bytes and a 300-byte target it
  // returns 256, so the buffer doubles to 512 and the second call's 300 is kept.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t count = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (count < 0) return fs_error(errno);
    if (static_cast<std::size_t>(count) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(count));
      return path(std::move(buffer));
    }
    // The text may have been cut short: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
}

FsResult<path> PosixFileSystem::real_path(const path& file) {
  if (has_nul(file)) return fs_error(EINVAL);
  // realpath with a null buffer allocates the result, released with free; it fails with ENOENT
  // when any component is missing.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(file.c_str(), nullptr), &std::free);
  if (real == nullptr) return fs_error(errno);
  return path(real.get());
}

FsStatus PosixFileSystem::unlink(const path& file) {
  if (has_nul(file)) return fs_error(EINVAL);
  return status_of(::unlink(file.c_str()));
}

FsResult<FileStatus> PosixFileSystem::lstat(const path& file) {
  if (has_nul(file)) return fs_error(EINVAL);
  struct stat info;
  if (::lstat(file.c_str(), &info) != 0) return fs_error(errno);
  return to_file_status(info);
}

FsResult<FileStatus> PosixFileSystem::stat(const path& file) {
  if (has_nul(file)) return fs_error(EINVAL);
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return fs_error(errno);
  return to_file_status(info);
}

FsResult<std::string> PosixFileSystem::read_file(const path& file) {
  // O_NONBLOCK: opening a FIFO planted at the path must not hang the reader;
  // only regular files are read.
  auto opened = open(file, O_RDONLY | O_NONBLOCK);
  if (!opened) return std::unexpected(opened.error());
  struct stat info;
  if (::fstat(opened->fd(), &info) != 0) return fs_error(errno);
  // A folder gives EISDIR; a FIFO, socket or device gives EINVAL.
  if (!S_ISREG(info.st_mode)) return fs_error(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  std::string content;
  // The size only sizes the reservation; the loop reads until read returns 0, so a file that
  // changes size meanwhile is still read to its end.
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    auto count = read(*opened, buffer);
    if (!count) return std::unexpected(count.error());
    if (*count == 0) return content;
    content.append(buffer, *count);
  }
}

FsStatus PosixFileSystem::create_folder(const path& folder, mode_t mode) {
  if (has_nul(folder)) return fs_error(EINVAL);
  // mkdir fails with EEXIST when anything, even a link, is already at the name.
  return status_of(::mkdir(folder.c_str(), mode));
}

FsStatus PosixFileSystem::create_folders(const path& folder) {
  if (has_nul(folder)) return fs_error(EINVAL);
  if (folder.empty()) return fs_error(ENOENT);
  // Walk down from the root, creating what is missing. EEXIST from a racing
  // creator is fine as long as a folder (or a link to one) ends up there.
  path current;
  // Iterating "/a/b/" yields "/", "a", "b" and an empty last element; `current` grows through "/",
  // "/a", "/a/b", and the root and empty parts are skipped.
  for (const path& component : folder) {
    current /= component;
    if (component == "/" || component.empty()) continue;
    if (::mkdir(current.c_str(), 0777) == 0) continue;
    const int error = errno;
    if (error != EEXIST) return fs_error(error);
    struct stat info;
    // stat follows links, so a link to a folder is accepted; a file gives ENOTDIR and a dangling
    // link its stat error.
    if (::stat(current.c_str(), &info) != 0) return fs_error(errno);
    if (!S_ISDIR(info.st_mode)) return fs_error(ENOTDIR);
  }
  return fs_ok();
}

FsStatus PosixFileSystem::remove_folder(const path& folder) {
  if (has_nul(folder)) return fs_error(EINVAL);
  return status_of(::rmdir(folder.c_str()));
}

FsResult<std::vector<std::string>> PosixFileSystem::list_folder(const path& folder) {
  std::vector<std::string> names;
  auto read = read_folder(folder, [&](const dirent& entry) { names.emplace_back(entry.d_name); });
  if (!read) return std::unexpected(read.error());
  return names;
}

FsResult<std::vector<ListedEntry>> PosixFileSystem::list_folder_entries(const path& folder) {
  std::vector<ListedEntry> entries;
  // Each name with the kind readdir reported, kUnknown where d_type was not filled.
  auto read = read_folder(folder, [&](const dirent& entry) { entries.push_back(listed_entry(entry)); });
  if (!read) return std::unexpected(read.error());
  return entries;
}

}  // namespace velmaris::fs
