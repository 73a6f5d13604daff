// The desktop application's process entry.

#include <pthread.h>

#include <csignal>

#include "core/process/exit_status_keeper.h"
#include "lib/run_app.h"
#include "shell/standard_streams.h"

int main(int argc, char** argv) {
  // Started again as the waiting parent of a sync's rsync: that and nothing else.
  if (const auto kept = velmaris::process::run_exit_status_keeper(argc, argv)) return *kept;
  // Nothing to report to when the streams cannot be prepared; carry on.
  (void)velmaris::shell::prepare_standard_streams();
  std::signal(SIGPIPE, SIG_IGN);
  pthread_setname_np(pthread_self(), "main");
  velmaris::run_app();
}
