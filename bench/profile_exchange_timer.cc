// Times one side of the profile exchange, for bench/profile_exchange_bench.py,
// which runs each step in a fresh process with HOME pointing at a bench
// folder.
//
//   profile_exchange_timer prepare N   stores a scan "bench" of N synthetic
//                                      files for the drive "Bench Drive"
//   profile_exchange_timer export FILE export_drive_profile of that scan to FILE
//   profile_exchange_timer import FILE import_drive_profile of FILE
//
// Prints one line: "<mode> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k>", idle
// being the process just before the work, and the peak counted from there
// (the kernel's high-water mark is reset first).

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "process_memory.h"
#include "profiles/profile_export.h"
#include "profiles/profile_import.h"

namespace {

using namespace velmaris;
using bench::reset_peak;
using bench::status_kb;

constexpr const char* kDrive = "Bench Drive";

int prepare(std::uint64_t files) {
  Result<db::Connection> db = db::open_profile_db(kDrive);
  if (!db) return fmt::print(stderr, "{}\n", db.error()), 1;
  (void)db->execute("PRAGMA cache_size = -65536");
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db, "bench");
  if (!writer) return fmt::print(stderr, "{}\n", writer.error()), 1;
  const char* types[] = {"karaoke", "music_video", "audio", "visual", "other"};
  for (std::uint64_t i = 0; i < files; ++i) {
    const std::string artist = fmt::format("Artist {}", i % 5000);
    const std::string title = fmt::format("Song Title Number {}", i);
    const std::string filename = fmt::format("SC{:06} - {} - {}.mp4", i, artist, title);
    const std::string path = fmt::format("/media/Bench Drive/Folder {}/{}", i % 300, filename);
    db::ScanFileRow row{
        .filename = filename,
        .path = path,
        .extension = "mp4",
        .size_bytes = 3'000'000 + i,
        .media_type = types[i % 5],
        .artist = artist,
        .title = title,
        .brand = i % 3 == 0 ? std::optional<std::string_view>() : std::optional<std::string_view>("SC")};
    if (auto added = writer->add_file(row); !added) return fmt::print(stderr, "{}\n", added.error()), 1;
  }
  db::ScanRow scan{.drive_name = kDrive, .drive_path = "/media/Bench Drive", .total_files = files};
  if (auto committed = writer->commit(scan); !committed) return fmt::print(stderr, "{}\n", committed.error()), 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: profile_exchange_timer prepare N | export FILE | import FILE\n");
    return 2;
  }
  const std::string_view mode = argv[1];
  if (mode == "prepare") return prepare(std::strtoull(argv[2], nullptr, 10));

  reset_peak();
  const long idle = status_kb("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  Result<std::string> done = mode == "export" ? profiles::export_drive_profile("bench", kDrive, argv[2])
                                              : profiles::import_drive_profile(argv[2]);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!done) return fmt::print(stderr, "{}\n", done.error()), 1;
  fmt::print("{} seconds={:.3f} idle_rss_kb={} peak_rss_kb={}\n", mode, seconds, idle, status_kb("VmHWM:"));
  return 0;
}
