#pragma once

// What the bench timers read of their own process: resident memory from
// /proc/self/status and CPU time from getrusage.

#include <sys/resource.h>

#include <fstream>
#include <string>
#include <string_view>

namespace velmaris::bench {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:"); 0 when absent.
inline long status_kb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return 0;
}

// Resets VmHWM to the current resident size ("5" to clear_refs).
inline void reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// User and system time of the process so far, in seconds.
inline double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace velmaris::bench
