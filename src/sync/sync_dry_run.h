#pragma once

// The preview of a sync: rsync in its dry-run mode with statistics on the
// same source and destination, read for how many files it would copy and
// how much data that is. Copies nothing, records nothing, writes no log.

#include <cstdint>
#include <string>
#include <string_view>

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
};
VELMARIS_RECORD(SyncDryRun, source, destination, files_to_transfer, total_size_bytes, total_size_display);

}  // namespace velmaris

namespace velmaris::sync {

struct DryRunFigures {
  std::uint64_t files_to_transfer = 0;
  std::uint64_t total_size_bytes = 0;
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
//     "4.56M" → 4560000).
// A later matching line replaces an earlier one (the transferred size follows
// the total size in rsync's statistics); a figure that is missing, or does
// not read so, or does not fit 64 bits, is 0.
DryRunFigures read_dry_run_statistics(std::string_view output);

// Runs `rsync -avhn --stats -- {source}/ {destination}` (the paths as
// rsync_paths.h makes them) through `runner`, waits for it and reads its
// statistics. Fails with
//   "Failed to run rsync dry-run: {}"  rsync cannot be started (the OS text)
//   "rsync dry-run failed: {}"         it ended with a status other than 0, or
//                                      by a signal: its standard error, whole
//                                      and untrimmed (invalid UTF-8 replaced)
// Neither path is checked first: rsync's own message says what is wrong.
[[nodiscard]] Result<SyncDryRun> sync_dry_run(process::ProcessRunner& runner, std::string_view source,
                                              std::string_view destination);

}  // namespace velmaris::sync
