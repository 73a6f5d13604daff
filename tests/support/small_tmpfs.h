#pragma once

// A small tmpfs for tests that need a real file system that runs out of
// space. It is mounted in a mount namespace of the test process's own (made
// private, so the host never sees it, and it goes with the process should
// the test die) and unmounted when the object goes away. Where mounting is
// refused (no CAP_SYS_ADMIN, as in many CI runners), mounted() is false and
// refusal() says why: the test skips.
//
//   const SmallTmpfs tmpfs(temp_ / "drive", "256k");
//   if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs: " << tmpfs.refusal();
//   ... fill_file_system(temp_ / "drive" / "filler") ...

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace velmaris::testing {

class SmallTmpfs {
 public:
  // Mounts a tmpfs of `size` (mount's option text, "256k") on `folder`,
  // which is created first.
  SmallTmpfs(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    if (::unshare(CLONE_NEWNS) != 0) {
      refusal_ = std::string("unshare: ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      refusal_ = std::string("private mounts: ") + std::strerror(errno);
    } else if (::mount("velmaris-test", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      refusal_ = std::string("mount: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& refusal() const { return refusal_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string refusal_;
};

// Writes `file` until its file system has no space left; true when the last
// write failed with ENOSPC (the file system is full).
inline bool fill_file_system(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string block(4096, 'f');
  int error = 0;
  for (;;) {
    const ssize_t written = ::write(fd, block.data(), block.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = errno;
      break;
    }
  }
  ::close(fd);
  return error == ENOSPC;
}

}  // namespace velmaris::testing
