/*
 * Implements the rooted reader. Each call rejects an unusable path, maps the system path below
 * root_ through host_path, and turns a failure into the operating system's text. real_path maps a
 * resolved host path back to a system path and refuses anything outside the root. volume_space
 * converts statvfs block counts to bytes with capped products. The constructor normalises the root
 * once, and a root of "/" becomes empty, so the machine's own system uses paths unchanged.
 */
#include "drivehealth/drive_system.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "core/fs/posix_file_system.h"
#include "core/os_error.h"

namespace velmaris::drivehealth {
namespace {

std::unexpected<std::string> os_error(int error_number) { return Err(os_error_text(error_number)); }

// The errno for a path that cannot name anything, 0 for a usable one: a NUL
// byte would cut the path short in the C interface, and the empty path names
// nothing (below a root it would name the root itself).
int unusable(const std::string& path) {
  if (path.find('\0') != std::string::npos) return EINVAL;
  if (path.empty()) return ENOENT;
  return 0;
}

std::uint64_t capped_product(std::uint64_t count, std::uint64_t size) {
  std::uint64_t product = 0;
  // Saturates instead of wrapping: 2^40 blocks of 2^25 bytes would be 2^65, so the result is
  // UINT64_MAX.
  if (__builtin_mul_overflow(count, size, &product)) return UINT64_MAX;
  return product;
}

}  // namespace

RootedDriveSystem::RootedDriveSystem(std::string root) : root_(std::move(root)) {
  if (root_.empty()) return;
  // The root is resolved once, so that real_path's prefix test compares it against paths realpath
  // has also resolved; if resolving fails, the root stays as given.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(root_.c_str(), nullptr), &std::free);
  if (resolved != nullptr) root_ = resolved.get();
  // A root of "/" is cleared, because otherwise real_path would test paths against the prefix "//"
  // and reject every one.
  if (root_ == "/") root_.clear();
}

std::string RootedDriveSystem::host_path(const std::string& file) const {
  if (root_.empty()) return file;
  // With root "/tmp/t", "/proc/self/mountinfo" maps to "/tmp/t/proc/self/mountinfo".
  if (file.starts_with('/')) return root_ + file;
  return root_ + "/" + file;
}

Result<std::string> RootedDriveSystem::read_file(const std::string& file) const {
  if (const int error = unusable(file)) return os_error(error);
  fs::FsResult<std::string> content = fs::PosixFileSystem::instance().read_file(host_path(file));
  if (!content) return fs::to_error(content);
  return std::move(*content);
}

Result<std::string> RootedDriveSystem::real_path(const std::string& file) const {
  if (const int error = unusable(file)) return os_error(error);
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(host_path(file).c_str(), nullptr), &std::free);
  if (resolved == nullptr) return os_error(errno);
  std::string path(resolved.get());
  if (root_.empty()) return path;
  // The resolved root itself is the system's "/".
  if (path == root_) return std::string("/");
  // The "/" after the root keeps "/tmp/t2" from passing as a path inside "/tmp/t".
  if (!path.starts_with(root_ + "/")) return os_error(ENOENT);
  // Cutting root_.size() characters keeps the leading "/", so "/tmp/t/sys/x" becomes "/sys/x".
  return path.substr(root_.size());
}

Result<std::vector<std::string>> RootedDriveSystem::list_folder(const std::string& folder) const {
  if (const int error = unusable(folder)) return os_error(error);
  fs::FsResult<std::vector<std::string>> names = fs::PosixFileSystem::instance().list_folder(host_path(folder));
  if (!names) return fs::to_error(names);
  // Sorting gives the byte order the interface promises, whatever order the directory listing came
  // in.
  std::ranges::sort(*names);
  return std::move(*names);
}

Result<VolumeSpace> RootedDriveSystem::volume_space(const std::string& path) const {
  if (const int error = unusable(path)) return os_error(error);
  struct statvfs info {};
  int result;
  // The call is retried while a signal interrupts it, so EINTR never reaches the caller.
  do {
    result = ::statvfs(host_path(path).c_str(), &info);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return os_error(errno);
  // Clamped to 0 if f_bfree exceeds f_blocks, so the subtraction cannot wrap.
  const std::uint64_t used_blocks = info.f_blocks >= info.f_bfree ? info.f_blocks - info.f_bfree : 0;
  return VolumeSpace{.total_bytes = capped_product(info.f_blocks, info.f_frsize),
                     .used_bytes = capped_product(used_blocks, info.f_frsize),
                     .free_bytes = capped_product(info.f_bavail, info.f_frsize),
                     .read_only = (info.f_flag & ST_RDONLY) != 0};
}

const DriveSystem& host_drive_system() {
  // A function-local static is built once, on the first call, and C++ makes that first
  // construction thread-safe.
  static const RootedDriveSystem system("");
  return system;
}

}  // namespace velmaris::drivehealth
