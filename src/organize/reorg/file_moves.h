#pragma once

// Moving files the user picked (the file manager) or that the organisation
// analysis found outside their expected folders, each into a folder the
// caller names. Both commands share one algorithm and differ only in their
// records' names and their texts.

#include <cstdint>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"

namespace velmaris {

struct MoveRequest {
  std::string source_path;
  std::string destination_folder;
};
VELMARIS_RECORD(MoveRequest, source_path, destination_folder);

struct FileMove {
  std::string source_path;
  std::string destination_folder;
};
VELMARIS_RECORD(FileMove, source_path, destination_folder);

struct BulkMoveResult {
  std::uint64_t moved = 0;
  std::uint64_t failed = 0;
  std::vector<std::string> errors;  // one per failed request, in request order
};
VELMARIS_RECORD(BulkMoveResult, moved, failed, errors);

// Also the answer of the empty-folder and metadata-file cleanups.
struct BatchResult {
  std::uint64_t succeeded = 0;
  std::uint64_t failed = 0;
  std::vector<std::string> errors;  // one per failed item, in item order
};
VELMARIS_RECORD(BatchResult, succeeded, failed, errors);

}  // namespace velmaris

namespace velmaris::organize {

// The item texts of one of the two commands, each with "{}" placeholders.
struct MoveTexts {
  const char* source_missing;  // {source}
  const char* cannot_create;   // {folder}, {os text}
  const char* target_exists;   // {target}
  const char* move_failed;     // {source}, {os text}
};

inline constexpr MoveTexts kBulkMoveTexts{"Not found: {}", "Cannot create {}: {}", "Already exists: {}",
                                          "Failed: {} \u2014 {}"};
inline constexpr MoveTexts kScatteredMoveTexts{"Source not found: {}", "Cannot create dir {}: {}",
                                               "Destination exists: {}", "Failed to move {}: {}"};

// Moves `source` into `folder` under its own last name, in these steps:
//   1. stat(source) (following links) must succeed: else source_missing;
//   2. the folder is created with its parents: else cannot_create;
//   3. the target is folder/name; a source without a final name ("..", "/")
//      targets the folder itself;
//   4. anything stat finds at the target: target_exists, nothing touched;
//   5. move_file (never replacing; a folder or a file copied only across
//      devices, the source removed or the move failed): else move_failed
//      with the primitive's text.
// Returns the failure's message, or an empty text on success. Paths in
// messages are text with invalid UTF-8 replaced.
std::string move_into_folder(fs::FileSystem& file_system, const std::string& source, const std::string& folder,
                             const MoveTexts& texts);

// bulk_move_files and move_scattered_files: each request in list order, never
// stopping at a failed one. bulk_move_files moves into the folder as named;
// move_scattered_files into the folder as the drive already spells it
// (FolderSpeller of folder_spelling.h), so that a misplaced file joins "music
// videos" rather than making "Music Videos" beside it. move_scattered_files
// moves the requests that carry both halves of an MP3+G pair (karaoke_pairs.h,
// on the sources' paths and names) to one folder together, at the first of
// them: all sources looked at, the folder made and all targets looked at before
// the first move; a half refused fails with its own message and the others with
// the track's first message, and a move that fails puts the halves already
// moved back (one that cannot go back counts as carried out).
BulkMoveResult bulk_move_files(fs::FileSystem& file_system, const std::vector<MoveRequest>& moves);
BatchResult move_scattered_files(fs::FileSystem& file_system, const std::vector<FileMove>& moves);

}  // namespace velmaris::organize
