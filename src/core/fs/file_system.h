#pragma once

// The file-system operations that stores and file moves are built from, behind
// one interface so that tests can record what happened and inject failures
// (FaultInjectingFileSystem). PosixFileSystem is the real one.
//
// Every operation does one system call (or one small fixed sequence of them),
// never follows a path through anything but the calls named, and reports a
// failure as FsError {errno, its text}. A path containing a NUL byte fails with
// EINVAL before any call. Implementations are thread-safe.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file.h"
#include "core/fs/fs_result.h"

namespace velmaris::fs {

using std::filesystem::path;

enum class FileType {
  kRegular,
  kFolder,
  kSymlink,
  kOther,  // FIFO, device, socket
};

struct FileStatus {
  FileType type = FileType::kOther;
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;        // with `device`, names the file whatever path reached it
  std::uint32_t permissions = 0;  // mode & 07777
  timespec accessed{};
  timespec modified{};
};

// An entry of a folder listing, with its kind as the listing itself tells
// it (readdir's d_type), so that a walk can skip stat for what it does not
// need. kUnknown where the file system does not say: stat it then. A link's
// kind is kSymlink, whatever it leads to.
struct ListedEntry {
  enum class Kind { kUnknown, kRegular, kFolder, kSymlink, kOther };
  std::string name;
  Kind kind = Kind::kUnknown;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // open(2) with O_CLOEXEC added to `flags`.
  virtual FsResult<File> open(const path& file, int flags, mode_t mode = 0) = 0;
  // One read(2), retried on EINTR; 0 at the end of the file.
  virtual FsResult<std::size_t> read(File& file, std::span<char> buffer) = 0;
  // One pread(2) at `offset`, retried on EINTR; leaves the file position as
  // it was. May read fewer bytes than asked (see read_fully_at); 0 at or past
  // the end of the file.
  virtual FsResult<std::size_t> read_at(File& file, std::span<char> buffer, std::uint64_t offset) = 0;
  // One write(2), retried on EINTR; may write fewer bytes (see write_all).
  virtual FsResult<std::size_t> write(File& file, std::string_view bytes) = 0;
  // ftruncate(2): cuts the file to `size` bytes (or extends it with zeros).
  virtual FsStatus truncate(File& file, std::uint64_t size) = 0;
  // fsync(2) of an open file.
  virtual FsStatus sync(File& file) = 0;
  // fstat(2): the status of an open file (what was opened, whatever its
  // path names now).
  virtual FsResult<FileStatus> file_status(File& file) = 0;
  // posix_fadvise(2) POSIX_FADV_DONTNEED over the whole file: asks the kernel
  // to drop the file's clean cached pages, so that the next read comes from
  // the drive. Advice only: a file system that keeps its pages (tmpfs) or
  // has no cache (a fake) may ignore it, which is what this default does.
  virtual FsStatus drop_cached_pages(File& file);
  // futimens(2): sets the access and modification times of an open file.
  virtual FsStatus set_times(File& file, const timespec& accessed, const timespec& modified) = 0;
  // Opens a folder and fsyncs it, making renames and new names in it durable.
  virtual FsStatus sync_folder(const path& folder) = 0;
  // One copy_file_range(2) of at most `max_bytes` from the current position
  // of `from` to that of `to`, retried on EINTR: the kernel moves the bytes
  // without a trip through this process. Returns the number copied, 0 at
  // the end of `from`. A file system or kernel that cannot do it fails with
  // EXDEV, EINVAL, ENOSYS or EOPNOTSUPP before copying anything; this default
  // (a file system without the call) answers ENOSYS.
  virtual FsResult<std::size_t> copy_range(File& from, File& to, std::size_t max_bytes);
  // fchmod(2): sets the permission bits of an open file exactly (the umask
  // plays no part).
  virtual FsStatus set_permissions(File& file, mode_t mode) = 0;
  // syncfs(2) on the file system that holds `any_path` (opened read-only,
  // following links): writes out everything cached for that file system.
  virtual FsStatus sync_file_system(const path& any_path) = 0;
  // flock(2) LOCK_EX | LOCK_NB on an open file, retried on EINTR: fails with
  // EWOULDBLOCK while another open of the file (in this process or another)
  // holds the lock. The lock ends when the file is closed. This default (a
  // file system without locks) answers ENOLCK.
  virtual FsStatus try_lock(File& file);
  // statx(2) of an open file: whether it is the root of a mount
  // (STATX_ATTR_MOUNT_ROOT): another file system mounted there, or a bind
  // mount, even of a folder of the same file system (same device). A kernel
  // that cannot tell (before Linux 5.8) answers ENOTSUP, and so does this
  // default.
  virtual FsResult<bool> is_mount_root(File& file);

  // Operations relative to an open folder, for walks that must stay inside
  // the folder they opened whatever another process renames or links above
  // or inside it meanwhile. `name` is one entry of the folder (no "/"). The
  // defaults (a file system without them) answer ENOTSUP.
  //
  // openat(2) of `name` in `folder`, with O_CLOEXEC added to `flags`.
  virtual FsResult<File> open_at(File& folder, const std::string& name, int flags, mode_t mode = 0);
  // The entries of the open `folder` with their listed kinds, as
  // list_folder_entries gives them; the folder's own position is untouched.
  virtual FsResult<std::vector<ListedEntry>> list_open_folder(File& folder);
  // unlinkat(2) of `name` in `folder`: a name that is not a folder, or with
  // `is_folder`, an empty folder (AT_REMOVEDIR; a link fails with ENOTDIR).
  virtual FsStatus remove_at(File& folder, const std::string& name, bool is_folder);

  // renameat2(2) with RENAME_NOREPLACE: fails with EEXIST when `to` exists.
  // File systems without the flag (FUSE, NFS) fail with EINVAL or ENOSYS.
  virtual FsStatus rename_no_replace(const path& from, const path& to) = 0;
  // rename(2): replaces `to` if it exists.
  virtual FsStatus rename(const path& from, const path& to) = 0;
  // link(2): a new name for `existing` (a symlink itself is not followed);
  // fails with EEXIST when `new_name` exists.
  virtual FsStatus link(const path& existing, const path& new_name) = 0;
  // symlink(2): creates `link_path` holding `target`.
  virtual FsStatus symlink(const path& target, const path& link_path) = 0;
  // readlink(2): the text a symlink holds.
  virtual FsResult<path> read_link(const path& link) = 0;
  // realpath(3): the absolute path of `file` with every symlink, "." and ".."
  // resolved; fails (ENOENT, ENOTDIR, ELOOP, ...) when any component cannot
  // be resolved, `file` itself included.
  virtual FsResult<path> real_path(const path& file) = 0;
  // unlink(2): removes a name that is not a folder.
  virtual FsStatus unlink(const path& file) = 0;

  // lstat(2): a symlink is reported as kSymlink, never followed.
  virtual FsResult<FileStatus> lstat(const path& file) = 0;
  // stat(2): follows symlinks.
  virtual FsResult<FileStatus> stat(const path& file) = 0;
  // The whole content of a file.
  virtual FsResult<std::string> read_file(const path& file) = 0;

  // mkdir(2): fails with EEXIST when anything exists at `folder`.
  virtual FsStatus create_folder(const path& folder, mode_t mode) = 0;
  // mkdir -p: creates the folder and its missing parents (mode 0777 before the
  // umask). Succeeds when the folder exists; ENOTDIR when something on the way
  // is not a folder.
  virtual FsStatus create_folders(const path& folder) = 0;
  // rmdir(2): removes an empty folder.
  virtual FsStatus remove_folder(const path& folder) = 0;
  // The names in a folder, without "." and "..", in no particular order.
  virtual FsResult<std::vector<std::string>> list_folder(const path& folder) = 0;
  // The same entries with their listed kinds. This default answers
  // list_folder's names, every kind unknown.
  virtual FsResult<std::vector<ListedEntry>> list_folder_entries(const path& folder);
};

// The type a listed kind names; none for kUnknown.
std::optional<FileType> listed_type(ListedEntry::Kind kind);

// One name in a folder with its own type (a link is kSymlink).
struct FolderEntry {
  std::string name;
  FileType type = FileType::kOther;
};

// The names in `folder` with their own types: the listed kind where the file
// system tells it, else lstat. A name that vanished before its type was told
// is left out.
FsResult<std::vector<FolderEntry>> list_typed_entries(FileSystem& file_system, const path& folder);

// Reads into `buffer` from `offset` with read_at() until the buffer is full or
// the file ends; returns the number of bytes read. A file system that answers
// with short reads (FUSE) therefore gives the same bytes as one that fills the
// buffer at once.
FsResult<std::size_t> read_fully_at(FileSystem& file_system, File& file, std::span<char> buffer, std::uint64_t offset);

// Writes all of `bytes`, calling write() until done. A write that makes no
// progress fails with EIO. On failure the file holds some prefix of `bytes`.
FsStatus write_all(FileSystem& file_system, File& file, std::string_view bytes);

}  // namespace velmaris::fs
