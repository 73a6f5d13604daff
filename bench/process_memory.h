#pragma once

// The memory figures the benchmark timers print, from /proc/self/status.

#include <fstream>
#include <string>
#include <string_view>

namespace velmaris::bench {

// A "kB" field of /proc/self/status ("VmRSS:" now, "VmHWM:" the peak); 0 when absent.
inline long status_kb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return 0;
}

}  // namespace velmaris::bench
