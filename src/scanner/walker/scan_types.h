#pragma once

// What a drive walk produces: the recorded files, the naming warnings, the
// progress payload and the totals.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.h"
#include "scanner/media_type.h"
#include "scanner/parser/content_tag.h"

namespace velmaris {

// One recorded file.
struct ScannedFile {
  std::string id;         // a new random version-4 UUID, lower-case hyphenated, ascending within a walk
  std::string filename;   // last path component; empty when not valid UTF-8
  std::string path;       // full path, invalid UTF-8 replaced by U+FFFD
  std::string extension;  // lower-cased; empty when there is none
  std::optional<std::string> artist;
  std::optional<std::string> title;
  std::optional<std::string> brand;
  std::uint64_t size_bytes = 0;  // of the entry itself (a link's own length)
  bool is_corrupt = false;
  std::optional<ContentTag> content_tag;
  MediaType media_type = MediaType::kOther;
};

// The kind of a naming problem; written as its lower snake-case name. The
// walk never produces kSpecialCharacters. kNotScanned is no naming problem:
// a folder (and everything below it) or a file the walk could not take in,
// with the reason in its description.
enum class FolderIssue : std::uint8_t {
  kTrailingSpace,
  kLeadingSpace,
  kTrailingDot,
  kLeadingDot,
  kDoubleSpace,
  kSpecialCharacters,
  kUnicodeNormalization,
  kShellDangerous,
  kNotScanned,
};

VELMARIS_ENUM_NAMED(FolderIssue, (kTrailingSpace, "trailing_space"), (kLeadingSpace, "leading_space"),
                    (kTrailingDot, "trailing_dot"), (kLeadingDot, "leading_dot"), (kDoubleSpace, "double_space"),
                    (kSpecialCharacters, "special_characters"), (kUnicodeNormalization, "unicode_normalization"),
                    (kShellDangerous, "shell_dangerous"), (kNotScanned, "not_scanned"));

// "trailing_space", "leading_space", ...
std::string_view folder_issue_text(FolderIssue issue);

// One naming problem of a folder or (in spite of the field's name) a file.
struct FolderWarning {
  std::string path;         // full path text, invalid UTF-8 replaced
  std::string folder_name;  // the folder's or file's own name, in full
  FolderIssue issue = FolderIssue::kTrailingSpace;
  std::string description;

  bool operator==(const FolderWarning&) const = default;
};
VELMARIS_RECORD(FolderWarning, path, folder_name, issue, description);

// The payload of the event "scan-progress".
struct ScanProgress {
  std::uint64_t files_scanned = 0;  // files recorded so far
  std::string current_path;         // path text of the file just recorded
  std::string phase;                // always "scanning"
};
VELMARIS_RECORD(ScanProgress, files_scanned, current_path, phase);

// Everything a finished walk returns except the files themselves.
struct WalkSummary {
  std::string drive_name;
  std::string drive_path;                      // the path as passed
  std::vector<FolderWarning> folder_warnings;  // in walk order
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::uint64_t karaoke_count = 0;
  std::uint64_t music_video_count = 0;
  std::uint64_t audio_count = 0;
  std::uint64_t visual_count = 0;
  std::uint64_t other_count = 0;
  std::uint64_t corrupt_count = 0;
  std::uint64_t scan_duration_ms = 0;             // the walk's time, whole milliseconds
  std::uint64_t resource_fork_files_skipped = 0;  // names beginning with "._"
};

// A finished walk with its files in walk order.
struct ScanOutput {
  std::vector<ScannedFile> files;
  WalkSummary summary;
};

}  // namespace velmaris
