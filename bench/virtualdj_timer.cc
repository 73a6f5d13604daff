// Times the VirtualDJ database scan and repair, for bench/virtualdj_bench.py,
// which runs each step in a fresh process.
//
//   virtualdj_timer scan DRIVE            scan_virtualdj_broken_paths of DRIVE
//   virtualdj_timer fix DRIVE OLD NEW     fix_virtualdj_paths of DRIVE with the
//                                         one mapping OLD → NEW
//
// Prints one line: "<mode> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k>
// entries=<n>", idle being the process just before the work, and the peak
// counted from there (the kernel's high-water mark is reset first).

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/fs/posix_file_system.h"
#include "process_memory.h"
#include "virtualdj/broken_paths.h"
#include "virtualdj/path_repair.h"

using namespace velmaris;
using bench::reset_peak;
using bench::status_kb;

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (!((mode == "scan" && argc == 3) || (mode == "fix" && argc == 5))) {
    fmt::print(stderr, "usage: virtualdj_timer scan DRIVE | fix DRIVE OLD NEW\n");
    return 2;
  }
  fs::FileSystem& file_system = fs::PosixFileSystem::instance();
  reset_peak();
  const long idle = status_kb("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  std::uint64_t entries = 0;
  if (mode == "scan") {
    Result<BrokenPathsReport> report = virtualdj::scan_virtualdj_broken_paths(file_system, argv[2], std::nullopt);
    if (!report) return fmt::print(stderr, "{}\n", report.error()), 1;
    entries = report->total_entries;
  } else {
    Result<PathFixResult> fixed =
        virtualdj::fix_virtualdj_paths(file_system, argv[2], {{argv[3], argv[4]}}, std::nullopt);
    if (!fixed) return fmt::print(stderr, "{}\n", fixed.error()), 1;
    entries = fixed->paths_updated + fixed->paths_not_found;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("{} seconds={:.3f} idle_rss_kb={} peak_rss_kb={} entries={}\n", mode, seconds, idle, status_kb("VmHWM:"),
             entries);
  return 0;
}
