/*
 * Makes sure each given descriptor is open before the program opens other files, by opening
 * /dev/null and moving it onto each closed one.
 */
#include "shell/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace velmaris::shell {

Status reopen_closed_on_dev_null(std::span<const int> fds) {
  for (const int fd : fds) {
    // Only EBADF counts as closed; any other fcntl failure leaves the descriptor alone.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) {
      const int error = errno;
      return Err("Cannot open /dev/null: {} (os error {})", std::strerror(error), error);
    }
    // open returns the lowest free descriptor, so when fd is the lowest closed one, /dev/null
    // already lands on it and no dup2 is needed.
    if (null_fd != fd) {
      const int duplicated = ::dup2(null_fd, fd);
      const int error = errno;
      ::close(null_fd);
      if (duplicated < 0) return Err("Cannot open /dev/null: {} (os error {})", std::strerror(error), error);
    }
  }
  return Ok();
}

Status prepare_standard_streams() {
  constexpr std::array<int, 3> kStandardFds = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  return reopen_closed_on_dev_null(kStandardFds);
}

}  // namespace velmaris::shell
