#pragma once

// Setting duplicates aside in bulk: each file of a list is moved into a
// folder named for it, never replacing anything there. One pair's failure
// never stops the others.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"

namespace velmaris {

struct DuplicateMoveResult {
  std::uint64_t moved = 0;          // now at their destination and gone from their source
  std::uint64_t failed = 0;         // always errors.size()
  std::vector<std::string> errors;  // one per failed pair, in the order of the pairs
  std::uint64_t bytes_freed = 0;    // sizes of the moved files
};
VELMARIS_RECORD(DuplicateMoveResult, moved, failed, errors, bytes_freed);

}  // namespace velmaris

namespace velmaris::dedup {

// The last component of `source` as a file name: trailing slashes and "."
// components are passed over ("a/b/" and "a/b/." give "b"); empty when the
// path ends in ".." or has no name ("/", ".").
std::string_view source_file_name(std::string_view source);

// Moves each pair's source (a path, as given) into its folder, in order:
//   1. stat the source, following links; failing: "Source not found: {source}".
//   2. stat the folder; failing, create it with its missing parents (0777
//      before the umask); failing that: "Cannot create dir {folder}: {os text}".
//   3. the name is source_file_name(source); the file goes to the first name of
//      the free-name rule (fs/free_name.h: the name, {stem}_dup{.ext},
//      {stem}_dup2{.ext}, ...) that is free in the folder; a name taken
//      between the test and the rename moves on to the next.
//   4. the size is stat's size now (0 when it cannot be read).
//   5. rename without replacing: counted as moved, the size added to
//      bytes_freed. A failure other than EXDEV: "Failed to move {name}: {os
//      text}", nothing copied.
//   6. EXDEV (another file system), for a regular file only (anything else:
//      "Failed to move {name}: Invalid cross-device link (os error 18)"):
//      a. copy to a temporary name beside the destination, fsynced; a failed
//         copy: "Failed to move {name}: {os text}", no copy left;
//      b. bytes copied other than the size of 4: the copy is removed and the
//         error is "Size mismatch copying {name}: expected {size}, got {bytes}";
//      c. the copy renamed into place by the free-name rule, without
//         replacing, and the folder fsynced; a failure removes the copy:
//         "Failed to move {name}: {os text}";
//      d. the source removed: moved and counted; failing, "Copied {name} but
//         failed to remove source: {os text}" and both the copy (at its
//         destination) and the source stay.
// A source that already lies in its folder is renamed to a free name there.
// Reads no database.
DuplicateMoveResult move_duplicate_files(fs::FileSystem& file_system,
                                         const std::vector<std::pair<std::string, std::string>>& moves);

}  // namespace velmaris::dedup
