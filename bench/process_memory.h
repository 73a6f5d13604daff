#pragma once

// The resident memory of the running process, for the timers that the bench
// scripts run: read from /proc/self/status, in KiB.

#include <fmt/format.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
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

// Runs one timed step: `work` returns the number of items it found, or an
// error text, which is printed to standard error (status 1). On success
// prints "<mode> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k> items=<n>", idle
// being the process just before the work, the peak counted from there.
template <class Work>
int measure_step(std::string_view mode, Work&& work) {
  reset_peak();
  const long idle = status_kb("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  const auto items = work();
  if (!items) return fmt::print(stderr, "{}\n", items.error()), 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("{} seconds={:.3f} idle_rss_kb={} peak_rss_kb={} items={}\n", mode, seconds, idle, status_kb("VmHWM:"),
             *items);
  return 0;
}

}  // namespace velmaris::bench
