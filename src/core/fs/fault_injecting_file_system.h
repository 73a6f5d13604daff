#pragma once

// A FileSystem for tests: forwards every operation to another one (the real
// file system, on a test's temporary folder), records each call, and fails
// chosen calls with a chosen errno instead of forwarding them. It lives in the
// core library so that the tests of every domain can use it.
//
//   FaultInjectingFileSystem file_system;
//   file_system.fail_nth(FsOp::kRenameNoReplace, 1, EXDEV);  // first rename
//   file_system.fail_nth(FsOp::kWrite, 2, ENOSPC);           // second write
//   file_system.before(FsOp::kRenameNoReplace,                // a racing process
//                      [](const path&, const path& to) { make_file(to); });
//
// An injected failure has no effect on disk. Thread-safe.

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fs/file_system.h"

namespace velmaris::fs {

enum class FsOp {
  kOpen,
  kRead,
  kWrite,
  kTruncate,
  kSync,
  kFileStatus,
  kSetTimes,
  kSyncFolder,
  kRenameNoReplace,
  kRename,
  kLink,
  kSymlink,
  kReadLink,
  kUnlink,
  kLstat,
  kStat,
  kReadFile,
  kCreateFolder,
  kCreateFolders,
  kRemoveFolder,
  kListFolder,
  kDropCachedPages,
  kReadAt,
  kCopyRange,
  kSetPermissions,
  kSyncFileSystem,
  kRealPath,
  kTryLock,
  kIsMountRoot,
  kOpenAt,
  kListOpenFolder,
  kRemoveAt,
};

// The operation's name as the FileSystem method is called ("rename_no_replace").
std::string_view fs_op_name(FsOp op);

// One recorded call. For operations on an open file, `first` is the path the
// file was opened by (through this file system).
struct FsCall {
  FsOp op;
  path first;
  path second;         // the second path of rename, link and symlink
  int injected_error;  // 0 when the call was forwarded
};

class FaultInjectingFileSystem final : public FileSystem {
 public:
  // Forwards to PosixFileSystem::instance().
  FaultInjectingFileSystem();
  // REQUIRES: `target` outlives this object.
  explicit FaultInjectingFileSystem(FileSystem& target);

  // Fails the nth call (counting from 1, over the life of this object) of `op`.
  void fail_nth(FsOp op, int nth, int error_number);
  // Fails every call of `op` from now on.
  void fail_always(FsOp op, int error_number);
  // Fails every call of `op` whose (first) path is `file`.
  void fail_path(FsOp op, const path& file, int error_number);
  // Removes every injected failure.
  void clear_failures();
  // Lets each write() pass at most this many bytes (short writes).
  void set_max_write_size(std::size_t bytes);
  // Lets each read() and read_at() return at most this many bytes (short
  // reads, as FUSE file systems give).
  void set_max_read_size(std::size_t bytes);
  // Emulates a file system whose locks belong to the whole process (NFS and
  // CIFS turn flock into POSIX record locks): from now on try_lock succeeds
  // where the real lock is held by another open of the file, as if every
  // holder were this process. REQUIRES: no other process locks the files
  // the test locks.
  void emulate_per_process_locks();
  // Runs `action` (first and second path of the call, as recorded) at every
  // call of `op`, before the call is failed or forwarded: stands in for
  // another process acting at that moment. The action may use the file
  // system but not this object.
  void before(FsOp op, std::function<void(const path& first, const path& second)> action);

  std::vector<FsCall> calls() const;
  // How many calls of `op` were made (injected failures included).
  int count(FsOp op) const;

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
  FsResult<bool> is_mount_root(File& file) override;
  // The calls relative to an open folder are recorded with the folder's path
  // joined with `name` (a file opened so is known by that path).
  FsResult<File> open_at(File& folder, const std::string& name, int flags, mode_t mode = 0) override;
  FsResult<std::vector<ListedEntry>> list_open_folder(File& folder) override;
  FsStatus remove_at(File& folder, const std::string& name, bool is_folder) override;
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
  // Recorded and failed as kListFolder.
  FsResult<std::vector<ListedEntry>> list_folder_entries(const path& folder) override;

 private:
  struct Failure {
    FsOp op;
    int nth;  // 0: every call
    std::optional<path> only_path;
    int error_number;
  };

  // Records the call, runs the actions for it, and returns the errno to
  // inject, or 0 to forward it.
  int begin(FsOp op, const path& first, const path& second = {});
  path path_of(const File& file) const;
  // `buffer` cut to the largest read allowed.
  std::span<char> limit_read(std::span<char> buffer) const;

  FileSystem& target_;
  mutable std::mutex mutex_;
  std::vector<Failure> failures_;
  std::vector<std::pair<FsOp, std::function<void(const path&, const path&)>>> actions_;
  std::vector<FsCall> calls_;
  std::map<FsOp, int> counts_;
  std::map<int, path> open_paths_;  // fd -> path it was opened by
  std::size_t max_write_size_ = 0;  // 0: no limit
  std::size_t max_read_size_ = 0;   // 0: no limit
  bool per_process_locks_ = false;
};

}  // namespace velmaris::fs
