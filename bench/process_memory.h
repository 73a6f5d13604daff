#pragma once

// The resident memory of the running process, for the timers that the bench
// scripts run: read from /proc/self/status, in KiB.

#include <fstream>
#include <string>
#include <string_view>

namespace velmaris::bench {

// A "Vm…:" field of /proc/self/status ("VmRSS:", "VmHWM:"), 0 when absent.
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

}  // namespace velmaris::bench
