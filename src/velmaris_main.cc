// The desktop application's process entry.

#include <pthread.h>

#include <csignal>

#include "lib/run_app.h"
#include "shell/standard_streams.h"

int main() {
  // Nothing to report to when the streams cannot be prepared; carry on.
  (void)velmaris::shell::prepare_standard_streams();
  std::signal(SIGPIPE, SIG_IGN);
  pthread_setname_np(pthread_self(), "main");
  velmaris::run_app();
}
