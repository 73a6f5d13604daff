// Times the cleanup wizard's survey and its folder trashing, for
// bench/wizard_bench.py, which runs each in a fresh process and compares the
// survey with du(1) on the same tree.
//
//   wizard_timer TREE survey           scan_for_cleanup of TREE, no speed test
//   wizard_timer TREE delete FOLDER    wizard_delete_folders of FOLDER with TREE
//                                      as the drive (HOME should be a scratch
//                                      folder: the activity log goes there)
//   wizard_timer TREE undo             one wizard_undo_last of TREE (by hand,
//                                      on a manifest made for it: a large one,
//                                      or one with an entry that cannot fit)
//
// Prints one line: "<mode> seconds=<s> idle_rss_kb=<k> peak_rss_kb=<k> ...",
// idle being the process before it starts the work. The survey runs on the
// real file system; the trashing on one that counts its calls (it records
// every call, so its memory is not the product's), and adds "listings=<n>
// renames=<n>": folder listings, and renames that never replace.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "drivehealth/drive_system.h"
#include "organize/wizard/cleanup_survey.h"
#include "organize/wizard/undo_manifest.h"
#include "organize/wizard/wizard_actions.h"
#include "profiles/activity_log.h"

namespace {

using namespace velmaris;

// A "Vm...:" line of /proc/self/status in KiB.
long status_kb(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  }
  return 0;
}

long resident_kb() { return status_kb("VmRSS:"); }

// The high-water mark of this program's own memory. Not getrusage's
// ru_maxrss: Linux carries that across exec, so a child of a large parent
// (the Python driver) would report the parent's size.
long peak_kb() { return status_kb("VmHWM:"); }

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc >= 3 ? argv[2] : "";
  if (!(argc == 3 && (mode == "survey" || mode == "undo")) && !(argc == 4 && mode == "delete")) {
    fmt::print(stderr, "usage: wizard_timer TREE survey | wizard_timer TREE delete FOLDER | wizard_timer TREE undo\n");
    return 2;
  }
  const std::string tree = argv[1];
  const long idle = resident_kb();
  const auto started = std::chrono::steady_clock::now();

  std::string extra;
  if (mode == "survey") {
    const organize::SurveySeams seams{fs::PosixFileSystem::instance(), drivehealth::host_drive_system(), nullptr};
    Result<WizardScanResult> result = organize::scan_for_cleanup(tree, false, seams);
    if (!result) {
      fmt::print(stderr, "{}\n", result.error());
      return 1;
    }
    extra = fmt::format(" files={} junk_bytes={} flagged={}", result->total_files, result->junk.total_junk_bytes,
                        result->folder_issues.stale_folders.size() + result->folder_issues.non_dj_folders.size());
  } else if (mode == "undo") {
    // Any answer is an outcome worth timing (a set-aside entry is refused).
    Result<std::string> answer = organize::wizard_undo_last(fs::PosixFileSystem::instance(), tree);
    extra = fmt::format(" answer_bytes={}", answer ? answer->size() : answer.error().size());
  } else {
    // Counts calls and forwards them all: no failure is injected.
    fs::FaultInjectingFileSystem file_system;
    const SystemClock clock;
    const organize::WizardSeams seams{file_system, clock, profiles::activity_log_path()};
    Result<WizardActionResult> result = organize::wizard_delete_folders(seams, tree, {argv[3]});
    if (!result) return fmt::print(stderr, "not trashed: {}\n", result.error()), 1;
    if (result->items_processed != 1) {
      fmt::print(stderr, "not trashed: {}\n", result->errors.empty() ? "" : result->errors.front());
      return 1;
    }
    extra = fmt::format(" bytes={} listings={} renames={}", result->bytes_freed,
                        file_system.count(fs::FsOp::kListFolder), file_system.count(fs::FsOp::kRenameNoReplace));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("{} seconds={:.3f} idle_rss_kb={} peak_rss_kb={}{}\n", mode, seconds, idle, peak_kb(), extra);
  return 0;
}
