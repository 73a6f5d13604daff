// Times the duplicate searches in a fresh process each, for
// bench/content_duplicates_bench.py and bench/cross_drive_bench.py.
//
//   duplicates_timer scan TREE
//       scan_drive TREE into the profile database under $HOME/.velmaris
//   duplicates_timer content DRIVE SETS_FILE
//       find_content_duplicates over the newest scan of DRIVE; writes each
//       group's paths to SETS_FILE, one group per line, tab-separated
//   duplicates_timer make-profiles FOLDER DATABASES ROWS
//       DATABASES profile databases of ROWS file rows each in FOLDER, half of
//       each one's file names shared with every other (some in other case,
//       some not ASCII), by SQL alone
//   duplicates_timer cross FOLDER
//       find_cross_drive_duplicates over the databases in FOLDER
//
// Prints one line: "<mode> key=value ...", with seconds, the resident memory
// before the work (idle_rss_kb) and at its peak (peak_rss_kb), and for
// content the bytes read through read calls (read_bytes, from /proc/self/io:
// page-cache hits included).

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "core/fs/posix_file_system.h"
#include "db/profile_db.h"
#include "db/scan_queries.h"
#include "db/sqlite_connection.h"
#include "dedup/content_duplicates.h"
#include "dedup/cross_drive_duplicates.h"
#include "process_memory.h"
#include "scanner/scan/scan_drive.h"
#include "scanner/walker/real_walk_file_system.h"

namespace {

using namespace velmaris;
using bench::status_kb;

std::uint64_t bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string line;
  while (std::getline(io, line)) {
    if (line.starts_with("rchar:")) return std::stoull(line.substr(6));
  }
  return 0;
}

double seconds_since(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

int scan(const std::string& tree) {
  scanner::RealWalkFileSystem file_system;
  scanner::NullScanProgressSink progress;
  scanner::ScanControl scans;
  const auto started = std::chrono::steady_clock::now();
  Result<ScanResult> result = scanner::scan_drive(tree, scanner::ScanDriveHooks{file_system, progress, scans});
  if (!result) {
    fmt::print(stderr, "{}\n", result.error());
    return 1;
  }
  fmt::print("scan drive={} files={} corrupt={} seconds={:.3f}\n", result->drive_name, result->total_files,
             result->corrupt_count, seconds_since(started));
  return 0;
}

int content(const std::string& drive, const std::string& sets_file) {
  Result<std::vector<ScanListEntry>> scans = db::list_scans(drive);
  if (!scans || scans->empty()) {
    fmt::print(stderr, "no scan of {}\n", drive);
    return 1;
  }
  const long idle = status_kb("VmRSS:");
  const std::uint64_t read_before = bytes_read();
  const auto started = std::chrono::steady_clock::now();
  Result<ContentDuplicateReport> report =
      dedup::find_content_duplicates(fs::PosixFileSystem::instance(), scans->front().id, drive);
  const double seconds = seconds_since(started);
  const std::uint64_t read = bytes_read() - read_before;
  if (!report) {
    fmt::print(stderr, "{}\n", report.error());
    return 1;
  }
  std::ofstream sets(sets_file);
  for (const ContentDuplicateGroup& group : report->groups) {
    for (std::size_t i = 0; i < group.files.size(); ++i) sets << (i == 0 ? "" : "\t") << group.files[i].path;
    sets << '\n';
  }
  fmt::print(
      "content files={} groups={} duplicates={} wasted={} seconds={:.3f} read_bytes={} idle_rss_kb={} "
      "peak_rss_kb={} threads={}\n",
      report->files_scanned, report->groups_found, report->total_duplicate_count, report->total_wasted_bytes, seconds,
      read, idle, status_kb("VmHWM:"), dedup::default_hash_threads());
  return 0;
}

int make_profiles(const std::filesystem::path& folder, int databases, int rows) {
  std::filesystem::create_directories(folder);
  for (int number = 1; number <= databases; ++number) {
    Result<db::Connection> database = db::Connection::open(folder / fmt::format("GIG_DRIVE_{}.db", number));
    if (!database) {
      fmt::print(stderr, "{}\n", database.error());
      return 1;
    }
    // Even rows: a name every drive holds (drive 2 writes it in capitals,
    // every tenth carries an accent); odd rows: a name of this drive alone.
    const std::string sql = fmt::format(
        "PRAGMA cache_size = -65536;"
        "{schema}"
        "BEGIN;"
        "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count,"
        " music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms)"
        " VALUES ('scan-{number}', 'GIG DRIVE {number}', '/media/GIG DRIVE {number}', {rows}, 0, 0, 0, {rows}, 0, 0,"
        " 0, 0);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {last}),"
        " named(i, name) AS (SELECT i, CASE WHEN i % 2 = 0"
        "   THEN printf('Artist %d - Song Title %d%s.mp3', (i / 2) % 4000, i / 2, CASE WHEN (i / 2) % 10 = 0"
        "     THEN ' (Caf\xc3\xa9 Mix)' ELSE '' END)"
        "   ELSE printf('Drive {number} Only Artist %d - Track %d.mp3', i % 3000, i) END FROM n)"
        " INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
        " SELECT printf('{number}-%d', i), 'scan-{number}', CASE WHEN {number} = 2 THEN upper(name) ELSE name END,"
        "  printf('/media/GIG DRIVE {number}/Music/Folder %d/%s', i / 100, name), 'mp3',"
        "  3000000 + ((i * 7919 + {number} * 104729) % 5000000), 'audio'"
        " FROM named;"
        "COMMIT;",
        fmt::arg("schema", db::kProfileSchema), fmt::arg("number", number), fmt::arg("rows", rows),
        fmt::arg("last", rows - 1));
    if (Status made = database->execute_batch(sql); !made) {
      fmt::print(stderr, "{}\n", made.error());
      return 1;
    }
  }
  fmt::print("make-profiles databases={} rows={}\n", databases, rows);
  return 0;
}

int cross(const std::filesystem::path& folder) {
  const long idle = status_kb("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  Result<std::vector<CrossDriveDuplicate>> groups = dedup::find_cross_drive_duplicates(folder);
  const double seconds = seconds_since(started);
  if (!groups) {
    fmt::print(stderr, "{}\n", groups.error());
    return 1;
  }
  std::uint64_t copies = 0;
  for (const CrossDriveDuplicate& group : *groups) copies += group.total_copies;
  fmt::print("cross groups={} copies={} seconds={:.3f} idle_rss_kb={} peak_rss_kb={}\n", groups->size(), copies,
             seconds, idle, status_kb("VmHWM:"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "scan" && argc == 3) return scan(argv[2]);
  if (mode == "content" && argc == 4) return content(argv[2], argv[3]);
  if (mode == "make-profiles" && argc == 5) return make_profiles(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
  if (mode == "cross" && argc == 3) return cross(argv[2]);
  fmt::print(stderr,
             "usage: duplicates_timer scan TREE | content DRIVE SETS_FILE | make-profiles FOLDER DATABASES ROWS |"
             " cross FOLDER\n");
  return 2;
}
