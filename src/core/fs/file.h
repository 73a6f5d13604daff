#pragma once

// An open file descriptor that closes itself. Move-only. Every descriptor the
// file system hands out is opened with O_CLOEXEC, so a child process never
// inherits one.

namespace velmaris::fs {

class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  ~File() { reset(); }

  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Gives up ownership; the caller closes the descriptor.
  int release();
  // Closes the descriptor (if any). A close error is ignored: every write whose
  // outcome matters is confirmed by fsync before the file is closed.
  void reset();

 private:
  int fd_ = -1;
};

}  // namespace velmaris::fs
