#pragma once

// Flattening a folder: every file of its subfolders, at any depth, gathered
// into the folder itself, system junk deleted on the way, emptied folders
// removed. Never replaces a file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct FlattenResult {
  std::uint64_t files_moved = 0;  // renamed ones included
  std::uint64_t collisions_renamed = 0;
  std::uint64_t duplicates_skipped = 0;  // same name and size at the root
  std::uint64_t junk_removed = 0;
  std::uint64_t dirs_removed = 0;
  std::vector<std::string> errors;  // one per file that failed to move
};
VELMARIS_RECORD(FlattenResult, files_moved, collisions_renamed, duplicates_skipped, junk_removed, dirs_removed, errors);

struct FlattenPreview {
  std::uint64_t total_files_in_subfolders = 0;
  std::uint64_t files_already_at_root = 0;
  std::uint64_t estimated_collisions = 0;
  std::uint64_t junk_files = 0;
  std::uint64_t subfolder_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(FlattenPreview, total_files_in_subfolders, files_already_at_root, estimated_collisions, junk_files,
                subfolder_count, total_bytes);

}  // namespace velmaris

namespace velmaris::organize {

// The name a colliding file gets at the root: "{folder}_{stem}{.ext}", the
// folder that holds it ("sub" when it has no name), the extension the text
// after the name's last "." unless that dot is its first byte.
std::string collision_name(std::string_view folder_name, std::string_view file_name);

// flatten_folder. `folder_path` must be a folder (stat, following links), else
// "Not a directory: {}" and nothing is touched. Then, over the regular files
// at depth 2 or more, collected before any change and handled in walk order:
// junk is deleted (counted even when the deletion fails); a free name at the
// root receives the file through move_file; a taken name whose file has the
// same size leaves the file as a duplicate; another size moves it under its
// collision name with rename_without_replacing (no copy). A move never
// replaces anything: a failure reads "{name}: {os text}" (a taken collision
// name "{name}: File exists (os error 17)") and the file stays. Links are
// neither moved nor deleted. The halves of an MP3+G pair (karaoke_pairs.h)
// among the files move up together under their own names, at the place of the
// first, or all stay: a taken name keeps every half where it is (a half whose
// name holds a file of its size counted as a duplicate, the others failing,
// "{name}: File exists (os error 17)" for a taken name and the track's first
// such line for a free one), and a move that fails puts the halves moved
// before it back, the others failing with its line. Last, up to ten passes
// remove the empty folders below the root (the root never).
Result<FlattenResult> flatten_folder(fs::FileSystem& file_system, const std::string& folder_path);

// flatten_folder_preview: the counts of one walk, names compared ignoring
// case and only against names met earlier; changes nothing. Same root test.
Result<FlattenPreview> flatten_folder_preview(fs::FileSystem& file_system, const std::string& folder_path);

}  // namespace velmaris::organize
