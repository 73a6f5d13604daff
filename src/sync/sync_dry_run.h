#pragma once

// The preview of a sync: rsync in its dry-run mode with statistics on the
// same source and destination, read for how many files it would copy and
// how much data that is. Copies nothing, records nothing, writes no log.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/process/process_runner.h"
#include "core/result.h"

namespace velmaris {

struct SyncDryRun {
  std::string source;       // as given (without the "/" added for rsync)
  std::string destination;  // as given
  std::uint64_t files_to_transfer = 0;
  std::uint64_t total_size_bytes = 0;
  std::string total_size_display;  // format_size_one_decimal(total_size_bytes)
  // What a sync would meet too: rsync's lines about entries it could not
  // read, place or remove (a folder it cannot open, a folder in the way of a
  // file), the first kDryRunErrorLines of them, and how many there are. 0 and
  // empty for a clean run.
  std::uint64_t error_line_count = 0;
  std::vector<std::string> error_lines;
};
VELMARIS_RECORD(SyncDryRun, source, destination, files_to_transfer, total_size_bytes, total_size_display,
                error_line_count, error_lines);

}  // namespace velmaris

namespace velmaris::sync {

// rsync's error lines a dry run's reply keeps; the rest are counted.
inline constexpr std::size_t kDryRunErrorLines = 100;

struct DryRunFigures {
  std::uint64_t files_to_transfer = 0;
  std::uint64_t total_size_bytes = 0;
  std::uint64_t files_listed = 0;  // "Number of files:", the source's root folder included
};

// The figures of the statistics of `rsync --stats` in `output` (lines end
// at a line feed, one carriage return before it dropped). The text after the
// first colon, up to the next colon, of
//   "Number of files transferred:" or "Number of regular files transferred:"
//     gives the file count: trimmed, commas removed, an unsigned decimal
//     ("1,234" → 1234) with an optional leading "+";
//   "Total file size:" or "Total transferred file size:"
//     gives the size: its first word, commas removed, either such a number
//     or digits with an optional fraction and one unit letter K, M, G, T or
//     P in powers of 1000, as "-h" makes rsync write them ("1.23K" → 1230,
//     "4.56M" → 4560000);
//   "Number of files:" gives the entries rsync listed in the source: its
//     first word read as the file count ("5 (reg: 3, dir: 2)" → 5).
// A later matching line replaces an earlier one (the transferred size follows
// the total size in rsync's statistics); a figure that is missing, or does
// not read so, or does not fit 64 bits, is 0.
DryRunFigures read_dry_run_statistics(std::string_view output);

// Refuses a source and destination that overlap (check_no_overlap: "The
// destination lies inside the source: {destination}" or "The source lies
// inside the destination: {source}"), then runs `rsync -8 -avhn --stats -- {source}/
// {destination}` (the paths as rsync_paths.h makes them, rsync_environment()
// set) through `runner`, waits for it and reads its statistics.
//
// The reply carries, beside the figures, the error lines rsync wrote on
// either stream (is_rsync_error_line; invalid UTF-8 replaced), standard error's
// first: those about single entries, or, when it wrote none of those, its
// closing "rsync error:" and "rsync warning:" lines. rsync ends with 23 (some
// entries could not be read or placed) or 24 (some vanished) and still
// prints its statistics when it could read the source folder but not
// everything in it, or found something in the way at the destination: when
// its statistics list at least one entry, the reply carries the figures of
// what it could read with those lines. Otherwise it fails with
//   "Failed to run rsync dry-run: {}"  rsync cannot be started (the OS text)
//   "rsync dry-run failed: {}"         it ended with another status, by a
//                                      signal, or with 23 or 24 having listed
//                                      nothing (the source itself could not be
//                                      read): its standard error, whole and
//                                      untrimmed (invalid UTF-8 replaced)
// Whether the paths exist is not checked first: rsync's own message says
// what is wrong. A dry run writes nothing at the destination, so a
// destination that refuses writes shows only once a sync tries.
[[nodiscard]] Result<SyncDryRun> sync_dry_run(fs::FileSystem& file_system, process::ProcessRunner& runner,
                                              std::string_view source, std::string_view destination);

}  // namespace velmaris::sync
