/*
 * Wraps another FileSystem so that tests can record calls and fail chosen ones. Each override
 * first calls begin() with the operation and its path or paths. begin counts the call, looks for a
 * matching registered failure, appends an FsCall and runs the before-actions once the mutex is
 * released. A nonzero errno from begin is returned without touching target_; zero forwards the
 * call. Calls on an open File are recorded under the path that open or open_at stored for its
 * descriptor. Short reads, short writes and per-process locks are applied while forwarding, and
 * mutex_ guards all shared state.
 */
#include "core/fs/fault_injecting_file_system.h"

#include <algorithm>
#include <cerrno>

#include "core/fs/posix_file_system.h"

namespace velmaris::fs {

std::string_view fs_op_name(FsOp op) {
  switch (op) {
    case FsOp::kOpen: return "open";
    case FsOp::kRead: return "read";
    case FsOp::kWrite: return "write";
    case FsOp::kTruncate: return "truncate";
    case FsOp::kSync: return "sync";
    case FsOp::kFileStatus: return "file_status";
    case FsOp::kDropCachedPages: return "drop_cached_pages";
    case FsOp::kSetTimes: return "set_times";
    case FsOp::kSyncFolder: return "sync_folder";
    case FsOp::kRenameNoReplace: return "rename_no_replace";
    case FsOp::kRename: return "rename";
    case FsOp::kLink: return "link";
    case FsOp::kSymlink: return "symlink";
    case FsOp::kReadLink: return "read_link";
    case FsOp::kUnlink: return "unlink";
    case FsOp::kLstat: return "lstat";
    case FsOp::kStat: return "stat";
    case FsOp::kReadFile: return "read_file";
    case FsOp::kCreateFolder: return "create_folder";
    case FsOp::kCreateFolders: return "create_folders";
    case FsOp::kRemoveFolder: return "remove_folder";
    case FsOp::kListFolder: return "list_folder";
    case FsOp::kReadAt: return "read_at";
    case FsOp::kCopyRange: return "copy_range";
    case FsOp::kSetPermissions: return "set_permissions";
    case FsOp::kSyncFileSystem: return "sync_file_system";
    case FsOp::kRealPath: return "real_path";
    case FsOp::kTryLock: return "try_lock";
    case FsOp::kIsMountRoot: return "is_mount_root";
    case FsOp::kOpenAt: return "open_at";
    case FsOp::kListOpenFolder: return "list_open_folder";
    case FsOp::kRemoveAt: return "remove_at";
  }
  // Reached only for a value outside the enumerators, since the switch names each one.
  return "?";
}

// Forwards to the real disk, so tests point it at their own temporary folder.
FaultInjectingFileSystem::FaultInjectingFileSystem()
    : FaultInjectingFileSystem(PosixFileSystem::instance()) {}

FaultInjectingFileSystem::FaultInjectingFileSystem(FileSystem& target) : target_(target) {}

// `nth` is compared with the per-operation count that begin keeps for the object's whole life, not
// from this call on: after three writes, fail_nth(kWrite, 2, ENOSPC) never fires.
void FaultInjectingFileSystem::fail_nth(FsOp op, int nth, int error_number) {
  std::lock_guard lock(mutex_);
  failures_.push_back(Failure{op, nth, std::nullopt, error_number});
}

// An nth of 0 matches every count, and no path restricts it.
void FaultInjectingFileSystem::fail_always(FsOp op, int error_number) {
  std::lock_guard lock(mutex_);
  failures_.push_back(Failure{op, 0, std::nullopt, error_number});
}

// Matched against the call's first recorded path: the source of rename and link, the link's own
// path for symlink, and for calls on an open File the path it was opened by.
void FaultInjectingFileSystem::fail_path(FsOp op, const path& file, int error_number) {
  std::lock_guard lock(mutex_);
  failures_.push_back(Failure{op, 0, file, error_number});
}

// Counts, recorded calls, actions and size limits stay as they are, so a later fail_nth still
// counts the calls made before this one.
void FaultInjectingFileSystem::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

// 0 lifts the limit again.
void FaultInjectingFileSystem::set_max_write_size(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  max_write_size_ = bytes;
}

void FaultInjectingFileSystem::set_max_read_size(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  max_read_size_ = bytes;
}

// Only changes what try_lock reports when the real lock fails with EWOULDBLOCK.
void FaultInjectingFileSystem::emulate_per_process_locks() {
  std::lock_guard lock(mutex_);
  per_process_locks_ = true;
}

// Actions accumulate; several for one operation run in the order they were added.
void FaultInjectingFileSystem::before(FsOp op, std::function<void(const path&, const path&)> action) {
  std::lock_guard lock(mutex_);
  actions_.emplace_back(op, std::move(action));
}

// With a limit of 4096, a 10000-byte buffer is cut to its first 4096 bytes and the target can
// return at most that much; a limit of 0 passes the buffer whole.
std::span<char> FaultInjectingFileSystem::limit_read(std::span<char> buffer) const {
  std::lock_guard lock(mutex_);
  if (max_read_size_ == 0 || buffer.size() <= max_read_size_) return buffer;
  return buffer.first(max_read_size_);
}

// Returns a copy taken under the lock, so the caller can inspect it while other threads keep
// calling.
std::vector<FsCall> FaultInjectingFileSystem::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// An operation never called has no map entry and counts 0; calls failed by injection are counted
// because begin increments first.
int FaultInjectingFileSystem::count(FsOp op) const {
  std::lock_guard lock(mutex_);
  const auto found = counts_.find(op);
  return found == counts_.end() ? 0 : found->second;
}

// The first matching failure in registration order decides the errno. With fail_nth(kWrite, 2,
// ENOSPC), the first write gets nth 1 and is skipped; the second gets nth 2 and returns ENOSPC.
int FaultInjectingFileSystem::begin(FsOp op, const path& first, const path& second) {
  std::vector<std::function<void(const path&, const path&)>> actions;
  int injected = 0;
  {
    std::lock_guard lock(mutex_);
    // operator[] starts a new operation at 0, so its first call gets nth 1.
    const int nth = ++counts_[op];
    for (const Failure& failure : failures_) {
      if (failure.op != op) continue;
      if (failure.nth != 0 && failure.nth != nth) continue;
      if (failure.only_path && *failure.only_path != first) continue;
      injected = failure.error_number;
      break;
    }
    // Recorded whether injected or forwarded, with the errno, so tests can check which calls
    // failed.
    calls_.push_back(FsCall{op, first, second, injected});
    for (const auto& [action_op, action] : actions_) {
      // The matching actions are copied under the lock so that they can be run after it is
      // released.
      if (action_op == op) actions.push_back(action);
    }
  }
  // Outside the lock: an action may call the file system it acts on.
  for (const auto& action : actions) action(first, second);
  // Actions run even when a failure is injected.
  return injected;
}

// Looked up by descriptor number; a File not opened through this object gets an empty path.
path FaultInjectingFileSystem::path_of(const File& file) const {
  std::lock_guard lock(mutex_);
  const auto found = open_paths_.find(file.fd());
  return found == open_paths_.end() ? path() : found->second;
}

// begin comes before forwarding, so an injected failure opens nothing, and the path is stored only
// for a descriptor actually opened.
FsResult<File> FaultInjectingFileSystem::open(const path& file, int flags, mode_t mode) {
  if (const int error = begin(FsOp::kOpen, file)) return fs_error(error);
  auto opened = target_.open(file, flags, mode);
  if (opened) {
    std::lock_guard lock(mutex_);
    open_paths_[opened->fd()] = file;
  }
  return opened;
}

FsResult<std::size_t> FaultInjectingFileSystem::read(File& file, std::span<char> buffer) {
  // The path is resolved before begin so that the recorded call and any fail_path match use the
  // opened path.
  if (const int error = begin(FsOp::kRead, path_of(file))) return fs_error(error);
  return target_.read(file, limit_read(buffer));
}

FsResult<std::size_t> FaultInjectingFileSystem::read_at(File& file, std::span<char> buffer,
                                                        std::uint64_t offset) {
  if (const int error = begin(FsOp::kReadAt, path_of(file))) return fs_error(error);
  return target_.read_at(file, limit_read(buffer), offset);
}

FsResult<std::size_t> FaultInjectingFileSystem::write(File& file, std::string_view bytes) {
  if (const int error = begin(FsOp::kWrite, path_of(file))) return fs_error(error);
  // The limit is read under the lock and then used without it, so the target's write is never made
  // while mutex_ is held.
  std::size_t limit;
  {
    std::lock_guard lock(mutex_);
    limit = max_write_size_;
  }
  // With a limit of 4 and 10 bytes, only 4 are passed on and the target's count is returned, which
  // makes callers such as write_all loop.
  if (limit != 0) bytes = bytes.substr(0, std::min(bytes.size(), limit));
  return target_.write(file, bytes);
}

FsStatus FaultInjectingFileSystem::truncate(File& file, std::uint64_t size) {
  if (const int error = begin(FsOp::kTruncate, path_of(file))) return fs_error(error);
  return target_.truncate(file, size);
}

FsStatus FaultInjectingFileSystem::sync(File& file) {
  if (const int error = begin(FsOp::kSync, path_of(file))) return fs_error(error);
  return target_.sync(file);
}

FsResult<FileStatus> FaultInjectingFileSystem::file_status(File& file) {
  if (const int error = begin(FsOp::kFileStatus, path_of(file))) return fs_error(error);
  return target_.file_status(file);
}

FsStatus FaultInjectingFileSystem::drop_cached_pages(File& file) {
  if (const int error = begin(FsOp::kDropCachedPages, path_of(file))) return fs_error(error);
  return target_.drop_cached_pages(file);
}

FsStatus FaultInjectingFileSystem::set_times(File& file, const timespec& accessed,
                                             const timespec& modified) {
  if (const int error = begin(FsOp::kSetTimes, path_of(file))) return fs_error(error);
  return target_.set_times(file, accessed, modified);
}

FsStatus FaultInjectingFileSystem::sync_folder(const path& folder) {
  if (const int error = begin(FsOp::kSyncFolder, folder)) return fs_error(error);
  return target_.sync_folder(folder);
}

FsResult<std::size_t> FaultInjectingFileSystem::copy_range(File& from, File& to, std::size_t max_bytes) {
  // Both files' paths are recorded, the source first.
  if (const int error = begin(FsOp::kCopyRange, path_of(from), path_of(to))) return fs_error(error);
  return target_.copy_range(from, to, max_bytes);
}

FsStatus FaultInjectingFileSystem::set_permissions(File& file, mode_t mode) {
  if (const int error = begin(FsOp::kSetPermissions, path_of(file))) return fs_error(error);
  return target_.set_permissions(file, mode);
}

FsStatus FaultInjectingFileSystem::sync_file_system(const path& any_path) {
  if (const int error = begin(FsOp::kSyncFileSystem, any_path)) return fs_error(error);
  return target_.sync_file_system(any_path);
}

FsStatus FaultInjectingFileSystem::try_lock(File& file) {
  if (const int error = begin(FsOp::kTryLock, path_of(file))) return fs_error(error);
  FsStatus locked = target_.try_lock(file);
  // Only EWOULDBLOCK is turned into success when emulating; the real lock stays with its other
  // holder, and any other error passes through.
  if (!locked && locked.error_code() == EWOULDBLOCK) {
    std::lock_guard lock(mutex_);
    if (per_process_locks_) return fs_ok();
  }
  return locked;
}

FsResult<bool> FaultInjectingFileSystem::is_mount_root(File& file) {
  if (const int error = begin(FsOp::kIsMountRoot, path_of(file))) return fs_error(error);
  return target_.is_mount_root(file);
}

FsResult<File> FaultInjectingFileSystem::open_at(File& folder, const std::string& name, int flags, mode_t mode) {
  // The folder's recorded path joined with `name` is both recorded and stored for the new
  // descriptor, so later calls on it show that path.
  const path file = path_of(folder) / name;
  if (const int error = begin(FsOp::kOpenAt, file)) return fs_error(error);
  auto opened = target_.open_at(folder, name, flags, mode);
  if (opened) {
    std::lock_guard lock(mutex_);
    open_paths_[opened->fd()] = file;
  }
  return opened;
}

FsResult<std::vector<ListedEntry>> FaultInjectingFileSystem::list_open_folder(File& folder) {
  if (const int error = begin(FsOp::kListOpenFolder, path_of(folder))) return fs_error(error);
  return target_.list_open_folder(folder);
}

FsStatus FaultInjectingFileSystem::remove_at(File& folder, const std::string& name, bool is_folder) {
  // Recorded under the folder's path joined with `name`, so fail_path can aim at one entry.
  if (const int error = begin(FsOp::kRemoveAt, path_of(folder) / name)) return fs_error(error);
  return target_.remove_at(folder, name, is_folder);
}

FsStatus FaultInjectingFileSystem::rename_no_replace(const path& from, const path& to) {
  if (const int error = begin(FsOp::kRenameNoReplace, from, to)) return fs_error(error);
  return target_.rename_no_replace(from, to);
}

FsStatus FaultInjectingFileSystem::rename(const path& from, const path& to) {
  if (const int error = begin(FsOp::kRename, from, to)) return fs_error(error);
  return target_.rename(from, to);
}

FsStatus FaultInjectingFileSystem::link(const path& existing, const path& new_name) {
  if (const int error = begin(FsOp::kLink, existing, new_name)) return fs_error(error);
  return target_.link(existing, new_name);
}

FsStatus FaultInjectingFileSystem::symlink(const path& target, const path& link_path) {
  // The link's path is recorded first and its target second, the opposite of the argument order.
  if (const int error = begin(FsOp::kSymlink, link_path, target)) return fs_error(error);
  return target_.symlink(target, link_path);
}

FsResult<path> FaultInjectingFileSystem::read_link(const path& link) {
  if (const int error = begin(FsOp::kReadLink, link)) return fs_error(error);
  return target_.read_link(link);
}

FsResult<path> FaultInjectingFileSystem::real_path(const path& file) {
  if (const int error = begin(FsOp::kRealPath, file)) return fs_error(error);
  return target_.real_path(file);
}

FsStatus FaultInjectingFileSystem::unlink(const path& file) {
  if (const int error = begin(FsOp::kUnlink, file)) return fs_error(error);
  return target_.unlink(file);
}

FsResult<FileStatus> FaultInjectingFileSystem::lstat(const path& file) {
  if (const int error = begin(FsOp::kLstat, file)) return fs_error(error);
  return target_.lstat(file);
}

FsResult<FileStatus> FaultInjectingFileSystem::stat(const path& file) {
  if (const int error = begin(FsOp::kStat, file)) return fs_error(error);
  return target_.stat(file);
}

FsResult<std::string> FaultInjectingFileSystem::read_file(const path& file) {
  if (const int error = begin(FsOp::kReadFile, file)) return fs_error(error);
  return target_.read_file(file);
}

FsStatus FaultInjectingFileSystem::create_folder(const path& folder, mode_t mode) {
  if (const int error = begin(FsOp::kCreateFolder, folder)) return fs_error(error);
  return target_.create_folder(folder, mode);
}

FsStatus FaultInjectingFileSystem::create_folders(const path& folder) {
  if (const int error = begin(FsOp::kCreateFolders, folder)) return fs_error(error);
  return target_.create_folders(folder);
}

FsStatus FaultInjectingFileSystem::remove_folder(const path& folder) {
  if (const int error = begin(FsOp::kRemoveFolder, folder)) return fs_error(error);
  return target_.remove_folder(folder);
}

FsResult<std::vector<std::string>> FaultInjectingFileSystem::list_folder(const path& folder) {
  if (const int error = begin(FsOp::kListFolder, folder)) return fs_error(error);
  return target_.list_folder(folder);
}

FsResult<std::vector<ListedEntry>> FaultInjectingFileSystem::list_folder_entries(const path& folder) {
  // Shares kListFolder's count with list_folder, so fail_nth counts calls of both methods
  // together.
  if (const int error = begin(FsOp::kListFolder, folder)) return fs_error(error);
  return target_.list_folder_entries(folder);
}

}  // namespace velmaris::fs
