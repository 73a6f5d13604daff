// Times the space analysis and the format-upgrade search over one stored
// scan, for bench/space_bench.py, which runs each step in a fresh process
// with HOME pointing at a bench folder.
//
//   space_timer prepare N  stores a scan "bench" of N files for the drive
//                          "Bench Drive": names, folders and sizes like a DJ
//                          library, one song in three formats (mp3, mp4, wav)
//                          every 300 files
//   space_timer space      analyze_drive_space of that scan
//   space_timer upgrades   detect_format_upgrades of that scan
//
// Prints one line: "<mode> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k>
// items=<n>", idle being the process just before the work, the peak counted
// from there, items the top-level folders or the groups found.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "process_memory.h"
#include "space/format_upgrades.h"
#include "space/space_analysis.h"

namespace {

using namespace velmaris;

constexpr const char* kDrive = "Bench Drive";

struct Kind {
  const char* extension;
  const char* media_type;
  std::uint64_t typical_size;
};
constexpr Kind kKinds[] = {{"mp3", "audio", 7'000'000},        {"mp3", "audio", 9'000'000},
                           {"mp4", "music_video", 90'000'000}, {"cdg", "karaoke", 400'000},
                           {"mp3", "karaoke", 4'000'000},      {"zip", "karaoke", 4'500'000},
                           {"flac", "audio", 30'000'000},      {"m4a", "audio", 8'000'000},
                           {"jpg", "visual", 300'000},         {"txt", "other", 2'000}};
constexpr const char* kTopFolders[] = {"Karaoke", "Music",     "Music Videos",  "DJ Pools", "Promos",    "Remixes",
                                       "Edits",   "Acapellas", "Instrumentals", "Samples",  "Downloads", "Archive"};
constexpr const char* kUpgradeFormats[] = {"mp3", "mp4", "wav"};

int prepare(std::uint64_t files) {
  Result<db::Connection> db = db::open_profile_db(kDrive);
  if (!db) return fmt::print(stderr, "{}\n", db.error()), 1;
  (void)db->execute("PRAGMA cache_size = -65536");
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db, "bench");
  if (!writer) return fmt::print(stderr, "{}\n", writer.error()), 1;
  for (std::uint64_t i = 0; i < files; ++i) {
    Kind kind = kKinds[i % std::size(kKinds)];
    std::string filename;
    if (i % 300 < 3) {
      // The same song in three formats, in different folders.
      kind = Kind{kUpgradeFormats[i % 300], i % 300 == 1 ? "music_video" : "audio", 10'000'000};
      filename = fmt::format("Artist {} - Upgrade Song {}.{}", i / 300 % 900, i / 300, kind.extension);
    } else {
      filename = fmt::format("Artist {} - Song Title {}.{}", i % 7000, i, kind.extension);
    }
    const std::string path =
        i % 100 == 7 ? fmt::format("/media/Bench Drive/{}", filename)
                     : fmt::format("/media/Bench Drive/{}/{} {}/{}", kTopFolders[(i / 7) % std::size(kTopFolders)],
                                   "Crate", i % 50, filename);
    db::ScanFileRow row{.filename = filename,
                        .path = path,
                        .extension = kind.extension,
                        .size_bytes = kind.typical_size + (i * 7919) % 1'000'000,
                        .media_type = kind.media_type,
                        .is_corrupt = i % 97 == 0};
    if (auto added = writer->add_file(row); !added) return fmt::print(stderr, "{}\n", added.error()), 1;
  }
  db::ScanRow scan{.drive_name = kDrive, .drive_path = "/media/Bench Drive", .total_files = files};
  if (auto committed = writer->commit(scan); !committed) return fmt::print(stderr, "{}\n", committed.error()), 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc >= 2 ? argv[1] : "";
  if (mode == "prepare" && argc == 3) return prepare(std::strtoull(argv[2], nullptr, 10));
  if ((mode != "space" && mode != "upgrades") || argc != 2) {
    fmt::print(stderr, "usage: space_timer prepare N | space | upgrades\n");
    return 2;
  }

  return bench::measure_step(mode, [&]() -> Result<std::size_t> {
    if (mode == "space") {
      Result<SpaceAnalysis> analysis = space::analyze_drive_space("bench", kDrive);
      if (!analysis) return Err(std::move(analysis.error()));
      return analysis->by_folder.size();
    }
    Result<std::vector<FormatUpgradeGroup>> groups = space::detect_format_upgrades("bench", kDrive);
    if (!groups) return Err(std::move(groups.error()));
    return groups->size();
  });
}
