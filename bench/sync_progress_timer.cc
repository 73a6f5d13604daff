// Times one progress poll of the recorded sync, for bench/sync_progress_bench.py,
// which runs it in a fresh process with HOME pointing at a bench folder whose
// active_sync.json names the log to read.
//
//   sync_progress_timer
//
// Prints one line: "poll seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k> files=<n>",
// idle being the process just before the poll, and the peak counted from
// there (the kernel's high-water mark is reset first).

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

#include "process_memory.h"
#include "sync/sync_progress.h"
#include "sync/sync_runner.h"

int main() {
  using namespace velmaris;
  using bench::reset_peak;
  using bench::status_kb;
  const sync::SyncSeams seams = sync::real_sync_seams();
  reset_peak();
  const long idle = status_kb("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  Result<SyncProgress> progress = sync::sync_check_progress(seams);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
  if (!progress) return fmt::print(stderr, "{}\n", progress.error()), 1;
  fmt::print("poll seconds={:.4f} idle_rss_kb={} peak_rss_kb={} files={}\n", seconds.count(), idle, status_kb("VmHWM:"),
             progress->files_transferred);
  return 0;
}
