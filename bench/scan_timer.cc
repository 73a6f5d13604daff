// Times one phase of a scan over a tree, for bench/scan_bench.py, which runs
// each phase in a fresh process and compares it with find(1) on the same tree.
//
//   scan_timer TREE traverse   list every folder and stat every other entry
//                              (the walk's file-system work alone)
//   scan_timer TREE walk       walk_drive into the packed buffer: traversal,
//                              classification, name parsing, tags, warnings
//   scan_timer TREE scan       scan_drive end to end into the profile
//                              database under $HOME/.velmaris (a first scan
//                              of the drive when HOME is fresh)
//   scan_timer TREE rescan     scan_drive twice, timing the second, which goes
//                              into the database the first one created (its
//                              peak memory is that of both); then delete_scan
//                              of that second scan, timed on its own
//
// Prints one line: "<mode> files=<n> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k>",
// idle being the process before it starts the work, and for rescan
// " delete_seconds=<s>" at its end.

#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "db/scan_queries.h"
#include "scanner/scan/scan_drive.h"
#include "scanner/scan/scanned_file_buffer.h"
#include "scanner/walker/drive_name.h"
#include "scanner/walker/real_walk_file_system.h"
#include "scanner/walker/walk_drive.h"

namespace {

using namespace velmaris;
using namespace velmaris::scanner;

long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::uint64_t traverse(WalkFolder& folder, FolderListing& listing) {
  listing.clear();
  if (!folder.list(listing)) return 0;
  FolderListing children = listing;
  std::uint64_t files = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const char* name = children.name(i).data();
    ListedType type = children.type(i);
    if (type == ListedType::kUnknown) {
      Result<EntryStatus> status = folder.stat_entry(name);
      if (!status) continue;
      type = status->is_directory ? ListedType::kDirectory : ListedType::kOther;
    }
    if (type == ListedType::kDirectory) {
      Result<std::unique_ptr<WalkFolder>> child = folder.open_entry(name);
      if (child) files += traverse(**child, listing);
    } else {
      (void)folder.stat_entry(name);
      ++files;
    }
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: scan_timer TREE traverse|walk|scan|rescan\n");
    return 2;
  }
  const std::string tree = argv[1];
  const std::string_view mode = argv[2];
  RealWalkFileSystem file_system;
  NullScanProgressSink progress;
  ScanControl scans;
  const long idle = resident_kb();
  auto started = std::chrono::steady_clock::now();

  std::uint64_t files = 0;
  if (mode == "traverse") {
    Result<std::unique_ptr<WalkFolder>> root = file_system.open_folder(tree);
    FolderListing listing;
    if (root) files = traverse(**root, listing);
  } else if (mode == "walk") {
    ScannedFileBuffer buffer;
    Result<WalkSummary> summary = walk_drive(tree, WalkHooks{file_system, buffer, progress, scans.cancel_flag()});
    if (!summary) {
      fmt::print(stderr, "{}\n", summary.error());
      return 1;
    }
    files = summary->total_files;
  } else if (mode == "scan" || mode == "rescan") {
    if (mode == "rescan") {
      if (Result<ScanResult> first = scan_drive(tree, ScanDriveHooks{file_system, progress, scans}); !first) {
        fmt::print(stderr, "{}\n", first.error());
        return 1;
      }
      started = std::chrono::steady_clock::now();
    }
    Result<ScanResult> result = scan_drive(tree, ScanDriveHooks{file_system, progress, scans});
    if (!result) {
      fmt::print(stderr, "{}\n", result.error());
      return 1;
    }
    files = result->total_files;
  } else {
    fmt::print(stderr, "unknown mode {}\n", mode);
    return 2;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const long peak = peak_kb();
  std::string deletion;
  if (mode == "rescan") {
    // The newest scan of the drive is the one just stored.
    const std::string drive = drive_name_of(tree);
    Result<std::vector<ScanListEntry>> scans = db::list_scans(drive);
    if (!scans || scans->empty()) {
      fmt::print(stderr, "no scan to delete\n");
      return 1;
    }
    const auto deleting = std::chrono::steady_clock::now();
    if (Result<std::string> deleted = db::delete_scan(scans->front().id, drive); !deleted) {
      fmt::print(stderr, "{}\n", deleted.error());
      return 1;
    }
    deletion = fmt::format(" delete_seconds={:.3f}",
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - deleting).count());
  }
  fmt::print("{} files={} seconds={:.3f} idle_rss_kb={} peak_rss_kb={}{}\n", mode, files, seconds, idle, peak,
             deletion);
  return 0;
}
