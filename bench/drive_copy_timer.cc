// Times one clone or one clone validation, for bench/drive_copy_bench.py,
// which runs it in a fresh process each time.
//
//   drive_copy_timer clone SOURCE DESTINATION
//   drive_copy_timer validate SOURCE CLONE
//
// Prints one line: "<what> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k>
// files=<n>", idle being the process just before the work, and the peak
// counted from there (the kernel's high-water mark is reset first).

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string_view>

#include "core/fs/posix_file_system.h"
#include "process_memory.h"
#include "sync/clone_validation.h"
#include "sync/drive_copy.h"

int main(int argc, char** argv) {
  using namespace velmaris;
  if (argc != 4) return fmt::print(stderr, "usage: drive_copy_timer clone|validate SOURCE OTHER\n"), 2;
  const std::string_view what = argv[1];
  bench::reset_peak();
  const long idle = bench::status_kb("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  std::uint64_t files = 0;
  if (what == "clone") {
    Result<CloneResult> cloned = sync::clone_drive(fs::PosixFileSystem::instance(), argv[2], argv[3], false);
    if (!cloned) return fmt::print(stderr, "{}\n", cloned.error()), 1;
    if (cloned->files_failed != 0) return fmt::print(stderr, "{} copies failed\n", cloned->files_failed), 1;
    files = cloned->files_copied;
  } else if (what == "validate") {
    Result<CloneValidation> checked = sync::validate_clone(fs::PosixFileSystem::instance(), argv[2], argv[3]);
    if (!checked) return fmt::print(stderr, "{}\n", checked.error()), 1;
    files = checked->source_file_count + checked->clone_file_count;
  } else {
    return fmt::print(stderr, "unknown: {}\n", what), 2;
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
  fmt::print("{} seconds={:.3f} idle_rss_kb={} peak_rss_kb={} files={}\n", what, seconds.count(), idle,
             bench::status_kb("VmHWM:"), files);
  return 0;
}
