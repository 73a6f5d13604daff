#pragma once

// The refusals every copy of a whole tree shares (the sync, its dry run,
// clone and merge): a source and its destination never overlap, either way.
// A destination that is the source folder or lies inside it would be copied
// into itself, every run nesting one more copy (small/backup/backup/a.mp3);
// a source inside its destination would be copied over the destination's
// own files (P/Music/a.mp3 written onto P/a.mp3), and then read back.
//
// Both are judged twice over, before anything is made or copied:
//   - by text: the real paths (every link, "." and ".." resolved) compared
//     component by component;
//   - by device and inode, which also sees a folder reached by a second path
//     that no link explains (a bind mount: `mount --bind S X`, X/backup):
//     the destination lies inside the source when the source folder is the
//     destination's deepest existing folder or one of the folders above it;
//     the source lies inside the destination when the destination folder is
//     the source or one of the folders above it.
// A destination that does not exist yet is judged by its deepest existing
// folder (resolve_existing_part), as folders made later cannot be links; one
// that cannot be judged so (a ".." below a folder that does not exist yet,
// D/new/../toS/backup) is refused as lying inside the source.
//
// What this does not see: a folder mounted a second time below another
// folder's own sub-folder (`mount --bind S/sub X`, destination X/backup);
// the copy walks of clone and merge stop there instead (drive_copy.h).
//
// A source that is not a folder (stat, links followed), or does not exist,
// holds nothing and overlaps nothing; so does a path that cannot be used at
// all (an empty one, or one with a NUL byte), which the copy itself then
// refuses. Touches nothing: reads metadata and resolves paths only.

#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::sync {

// Fails with "The destination lies inside the source: {destination}" (the
// destination as given) when `destination` is the source folder or lies
// below it, or cannot be judged.
[[nodiscard]] Status check_destination_outside_source(fs::FileSystem& file_system, std::string_view source,
                                                      std::string_view destination);

// Fails with "The source lies inside the destination: {source}" (the source
// as given) when `source` is the destination folder or lies below it.
[[nodiscard]] Status check_source_outside_destination(fs::FileSystem& file_system, std::string_view source,
                                                      std::string_view destination);

// Both checks, the destination's first (so a source equal to its
// destination fails as a destination inside its source).
[[nodiscard]] Status check_no_overlap(fs::FileSystem& file_system, std::string_view source,
                                      std::string_view destination);

}  // namespace velmaris::sync
