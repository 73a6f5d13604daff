#pragma once

// walk_drive: the body of a scan. Walks the tree below a drive or folder
// once, depth first in pre-order, each folder's entries in the order the
// file system lists them; records every file that is not left out (see
// classification.h), classifies it, parses its name and tags it (on parse
// threads, the results handed on in walk order: parse_pipeline.h); notes the
// naming problems of folders and file names; reports progress after every
// 500th recorded file; and stops at the next entry once cancellation is
// requested. It only reads: it opens no file's contents and changes nothing.
//
// Links are never followed, except the scanned path itself: a link is an
// entry of its own, recorded like a file. The walk enters other file systems
// mounted below the root. An entry below the root whose name has the exact
// form of our temporary files and folders (fs::is_temporary_name: a killed
// copy or move left it) is dropped with everything below it, without a
// warning and counted nowhere, as the skipped folder names are.
//
// Thread safety: a walk keeps its state to itself; any number may run at
// once. It blocks for the whole walk: run it on a blocking worker.

#include <atomic>
#include <string_view>

#include "core/result.h"
#include "scanner/walker/parse_pipeline.h"
#include "scanner/walker/scan_types.h"
#include "scanner/walker/walk_file_system.h"

namespace velmaris::scanner {

inline constexpr std::uint64_t kProgressInterval = 500;
inline constexpr std::string_view kScanningPhase = "scanning";

// Receives "scan-progress" reports. A sink that cannot deliver one drops it.
class ScanProgressSink {
 public:
  virtual ~ScanProgressSink() = default;
  virtual void scan_progress(const ScanProgress& progress) = 0;
};

// A sink that drops every report.
class NullScanProgressSink final : public ScanProgressSink {
 public:
  void scan_progress(const ScanProgress&) override {}
};

// Receives each recorded file as the walk records it, in walk order. The
// reference is valid only during the call.
class ScannedFileSink {
 public:
  virtual ~ScannedFileSink() = default;
  virtual void add_file(const ScannedFile& file) = 0;
};

struct WalkHooks {
  WalkFileSystem& file_system;
  ScannedFileSink& files;
  ScanProgressSink& progress;
  // Tested (relaxed load) before every entry and every failure of the walk.
  const std::atomic<bool>& cancel;
  // Threads that classify and parse the recorded files while the walk goes
  // on (0: the walk's own thread does it); the results are the same either
  // way.
  unsigned parse_threads = default_parse_threads();
  // The file ids start above this id (AscendingUuidSource::start_above), so
  // that rows stored into a database whose largest id it is append to its id
  // index; empty: a random start.
  std::string_view ids_above{};
};

// The root test walk_drive makes before it walks: fails with "Path does not
// exist: {path}" (metadata unreadable, or a NUL byte in it) or "Path is not a
// directory: {path}".
[[nodiscard]] Status check_walk_root(std::string_view path, WalkFileSystem& file_system);

// Walks `path` (as the user gave it), handing each recorded file to
// hooks.files, and returns the totals and warnings. Fails with:
//   "Path does not exist: {path}"      the path's metadata (following links)
//                                      cannot be read, or it holds a NUL byte
//   "Path is not a directory: {path}"  it is not a folder
//   "Scan cancelled"                   hooks.cancel was set at an entry; the
//                                      files already handed over are to be
//                                      discarded by the caller
// Nothing is left out without a word: a folder that cannot be opened, or
// whose path text is PATH_MAX bytes or longer (no call could use it, nor the
// path of anything below it), is not entered and gets a not_scanned warning
// with its reason, as does a folder whose listing fails part way (its
// entries read before the failure are walked), a file whose path text is
// that long, and an entry whose type cannot be told because its metadata
// cannot be read (it vanished, or the folder cannot be searched). So every
// file below the drive is recorded, left out by a naming rule, or lies at or
// below a warned path. A file whose metadata cannot be read is recorded with
// size 0.
Result<WalkSummary> walk_drive(std::string_view path, const WalkHooks& hooks);

// walk_drive on the real file system, gathering the files in memory.
Result<ScanOutput> walk_drive(std::string_view path, ScanProgressSink& progress, const std::atomic<bool>& cancel);

}  // namespace velmaris::scanner
