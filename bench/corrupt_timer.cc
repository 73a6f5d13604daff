// Times the corrupt-file report and the quarantine rules over one stored scan,
// for bench/corrupt_bench.py, which runs each step in a fresh process with
// HOME pointing at a bench folder.
//
//   corrupt_timer prepare N  stores a scan "bench" of N synthetic files for the
//                            drive "Bench Drive": every 20th file flagged
//                            corrupt, with zero-byte, tiny and partial-download
//                            files among them
//   corrupt_timer report     get_corrupt_report of that scan
//   corrupt_timer rules      apply_quarantine_rules of that scan (no rule
//                            store: the built-in rules)
//
// Prints one line: "<mode> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k>
// items=<n>", idle being the process just before the work, the peak counted
// from there, items the files of the report or the matches.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "corrupt/corrupt_report.h"
#include "corrupt/quarantine_rules.h"
#include "corrupt/rule_matching.h"
#include "db/profile_db.h"
#include "db/scan_writer.h"
#include "process_memory.h"

namespace {

using namespace velmaris;

constexpr const char* kDrive = "Bench Drive";

struct Kind {
  const char* extension;
  const char* media_type;
};
constexpr Kind kKinds[] = {{"mp3", "audio"},  {"mp4", "music_video"}, {"cdg", "karaoke"}, {"zip", "karaoke"},
                           {"jpg", "visual"}, {"part", "other"},      {"txt", "other"}};

int prepare(std::uint64_t files) {
  Result<db::Connection> db = db::open_profile_db(kDrive);
  if (!db) return fmt::print(stderr, "{}\n", db.error()), 1;
  (void)db->execute("PRAGMA cache_size = -65536");
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db, "bench");
  if (!writer) return fmt::print(stderr, "{}\n", writer.error()), 1;
  for (std::uint64_t i = 0; i < files; ++i) {
    const Kind& kind = kKinds[i % std::size(kKinds)];
    const bool corrupt = i % 20 == 0;
    // Corrupt files: a third empty, a third under 1 KiB, a third larger.
    const std::uint64_t size = !corrupt            ? 3'000'000 + i
                               : (i / 20) % 3 == 0 ? 0
                               : (i / 20) % 3 == 1 ? 300 + i % 700
                                                   : 20'000;
    const std::string filename = fmt::format("SC{:07} - Artíst {} - Sóng Title {}.{}", i, i % 5000, i, kind.extension);
    const std::string path = fmt::format("/media/Bench Drive/Folder {}/{}", i % 300, filename);
    db::ScanFileRow row{.filename = filename,
                        .path = path,
                        .extension = kind.extension,
                        .size_bytes = size,
                        .media_type = kind.media_type,
                        .is_corrupt = corrupt};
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
  if ((mode != "report" && mode != "rules") || argc != 2) {
    fmt::print(stderr, "usage: corrupt_timer prepare N | report | rules\n");
    return 2;
  }

  return bench::measure_step(mode, [&]() -> Result<std::size_t> {
    if (mode == "report") {
      Result<CorruptReport> report = corrupt::get_corrupt_report("bench", kDrive);
      if (!report) return Err(std::move(report.error()));
      return report->files.size();
    }
    const SystemClock clock;
    Result<std::vector<RuleMatch>> matches = corrupt::apply_quarantine_rules(
        fs::PosixFileSystem::instance(), corrupt::quarantine_rules_path(), clock, "bench", kDrive);
    if (!matches) return Err(std::move(matches.error()));
    return matches->size();
  });
}
