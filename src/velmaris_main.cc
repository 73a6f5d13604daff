// The desktop application's process entry.

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "lib/run_app.h"

namespace {

// A closed standard stream is reopened on the null device, so that no file
// the program opens later lands on descriptor 0, 1 or 2.
void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened != fd && opened >= 0) close(opened);
    }
  }
}

}  // namespace

int main() {
  prepare_standard_streams();
  std::signal(SIGPIPE, SIG_IGN);
  pthread_setname_np(pthread_self(), "main");
  velmaris::run_app();
}
