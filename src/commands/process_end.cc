#include "commands/process_end.h"

#include <unistd.h>

#include <cstdio>

namespace velmaris::commands {

void end_process(int code, std::chrono::steady_clock::time_point scans_deadline) {
  scanner::ScanControl& scans = process_scans();
  scans.stop();
  // A scan still running now ends with the process, as under a kill.
  (void)scans.wait_until_ended(scans_deadline);
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}

}  // namespace velmaris::commands
