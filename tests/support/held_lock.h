#pragma once

// For tests of the bounded wait for a machine-wide lock (core/machine_lock.h):
// a lock that another process holds, and a short wait for this one.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "core/machine_lock.h"

namespace velmaris::testing {

// flock(LOCK_EX) on `target`, held by a forked child process from the
// constructor's return until release() or the object goes; then the child
// exits and is reaped. The child only opens, locks and reads a pipe (calls
// that are safe after a fork of a process with threads). held() is false
// when the child could not take the lock. The child keeps no other
// descriptor of the test process.
class LockHeldByAnotherProcess {
 public:
  explicit LockHeldByAnotherProcess(const std::filesystem::path& target) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
      close_both(ready);
      return;
    }
    const char* path = target.c_str();
    child_ = ::fork();
    if (child_ == 0) {
      // A flock belongs to the open file, which a fork shares: the child
      // keeps none of the test's, so a lock the test lets go is free.
      const unsigned low = static_cast<unsigned>(std::min(ready[1], release[0]));
      const unsigned high = static_cast<unsigned>(std::max(ready[1], release[0]));
      ::close_range(3, low - 1, 0);
      ::close_range(low + 1, high - 1, 0);
      ::close_range(high + 1, ~0U, 0);
      const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      const char said = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (::write(ready[1], &said, 1) != 1) ::_exit(1);
      char byte;
      while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    if (child_ < 0) {
      ::close(ready[0]);
      release_ = close_fd(release_);
      return;
    }
    char said = 'n';
    while (::read(ready[0], &said, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    held_ = said == 'y';
  }
  ~LockHeldByAnotherProcess() { release(); }
  LockHeldByAnotherProcess(const LockHeldByAnotherProcess&) = delete;
  LockHeldByAnotherProcess& operator=(const LockHeldByAnotherProcess&) = delete;

  bool held() const { return held_; }

  // Lets the child go and reaps it: the lock is free once this returns.
  void release() {
    release_ = close_fd(release_);
    if (child_ > 0) {
      int status = 0;
      while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      child_ = -1;
    }
    held_ = false;
  }

 private:
  static int close_fd(int fd) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  static void close_both(int fds[2]) {
    ::close(fds[0]);
    ::close(fds[1]);
  }

  pid_t child_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// Sets machine_lock_wait() for the life of the object, and puts back the
// one before.
class ScopedMachineLockWait {
 public:
  explicit ScopedMachineLockWait(std::chrono::milliseconds wait) : saved_(machine_lock_wait()) {
    set_machine_lock_wait(wait);
  }
  ~ScopedMachineLockWait() { set_machine_lock_wait(saved_); }
  ScopedMachineLockWait(const ScopedMachineLockWait&) = delete;
  ScopedMachineLockWait& operator=(const ScopedMachineLockWait&) = delete;

 private:
  std::chrono::milliseconds saved_;
};

}  // namespace velmaris::testing
