// Times generate_songbook end to end, for bench/songbook_bench.py, which runs
// it in a fresh process with HOME pointing at the prepared data folder.
//
//   songbook_timer init DRIVE                 creates DRIVE's profile
//                                             database (the schema), nothing
//                                             else
//   songbook_timer write DRIVE SCAN OUTPUT    write_songbook_html of SCAN to
//                                             OUTPUT
//
// "write" prints one line: "write seconds=<s> cpu_seconds=<s>
// idle_rss_kb=<k> peak_rss_kb=<k> songs=<n> duplicates=<n>" (the CPU time,
// user and system, tells the work apart from a busy machine), idle being the process just
// before the work, and the peak counted from there (the kernel's high-water
// mark is reset first).

#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string_view>

#include "core/fs/posix_file_system.h"
#include "db/profile_db.h"
#include "process_memory.h"
#include "songbook/songbook_writer.h"

using namespace velmaris;
using bench::reset_peak;
using bench::status_kb;

namespace {

// User and system time of this process so far, in seconds.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "init" && argc == 3) {
    Result<db::Connection> db = db::open_profile_db(argv[2]);
    if (!db) return fmt::print(stderr, "{}\n", db.error()), 1;
    return 0;
  }
  if (mode != "write" || argc != 5) {
    fmt::print(stderr, "usage: songbook_timer init DRIVE | write DRIVE SCAN OUTPUT\n");
    return 2;
  }
  const songbook::SongbookRequest request{
      argv[3], argv[2], {"Bench Karaoke & Co", "555-0100", "https://dj.example"}, argv[4]};
  reset_peak();
  const long idle = status_kb("VmRSS:");
  const double cpu_before = cpu_seconds();
  const auto started = std::chrono::steady_clock::now();
  Result<SongbookResult> result = songbook::write_songbook_html(request, fs::PosixFileSystem::instance());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double cpu = cpu_seconds() - cpu_before;
  if (!result) return fmt::print(stderr, "{}\n", result.error()), 1;
  fmt::print("write seconds={:.3f} cpu_seconds={:.3f} idle_rss_kb={} peak_rss_kb={} songs={} duplicates={}\n", seconds,
             cpu, idle, status_kb("VmHWM:"), result->total_songs, result->duplicates_removed);
  return 0;
}
