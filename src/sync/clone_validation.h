#pragma once

// Clone validation: whether a folder tree and its clone hold the same files,
// judged by the relative paths of their regular files alone (never sizes,
// dates or contents). Reads no database and changes nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct CloneValidation {
  std::string source_path;  // as given
  std::string clone_path;   // as given
  std::uint64_t source_file_count = 0;
  std::uint64_t clone_file_count = 0;
  std::uint64_t matching_files = 0;
  std::vector<std::string> missing_from_clone;  // at most kValidationPathsKept, in path order
  std::vector<std::string> extra_on_clone;      // at most kValidationPathsKept, in path order
  double match_percentage = 0;                  // matching among all distinct paths, two decimals
  bool is_identical = false;                    // no path missing and none extra
  std::uint64_t validation_time_ms = 0;
};
VELMARIS_RECORD(CloneValidation, source_path, clone_path, source_file_count, clone_file_count, matching_files,
                missing_from_clone, extra_on_clone, match_percentage, is_identical, validation_time_ms);

}  // namespace velmaris

namespace velmaris::sync {

inline constexpr std::size_t kValidationPathsKept = 200;

// Relative paths held in one block of text (a million paths cost little
// more than their bytes).
class PathList {
 public:
  void add(std::string_view relative_path);
  std::size_t size() const { return spans_.size(); }
  std::string_view operator[](std::size_t index) const {
    return std::string_view(text_).substr(spans_[index].offset, spans_[index].length);
  }
  // Sorts the paths bytewise and drops repeated ones.
  void sort_unique();

 private:
  struct Span {
    std::uint64_t offset;
    std::uint32_t length;
  };
  std::string text_;
  std::vector<Span> spans_;
};

// The relative paths of the regular files below `root`: "/" between
// components, invalid UTF-8 replaced. The walk follows no link below the
// root (a link is neither entered nor listed) and skips, without a word,
// entries and folders it cannot read. Files named ".DS_Store", "Thumbs.db",
// ".Trashes", ".Spotlight-V100" or ".fseventsd", or whose name is two bytes
// or longer and begins with "._", are left out; folders of those names are
// entered like any other, on both sides alike. Our own temporary files and
// folders (fs::is_temporary_name: what a killed copy or move leaves behind,
// never the user's) are left out with everything below them. A root that is
// itself a regular file gives one empty path. Never fails.
PathList list_relative_files(fs::FileSystem& file_system, const fs::path& root);

// Fills the counts, the missing and extra lists, the percentage and
// `is_identical` of `result` from two listings.
void compare_listings(PathList source, PathList clone, CloneValidation& result);

// Compares the files of `source_path` and `clone_path`. The percentage is
// matching ÷ distinct paths × 10,000 rounded half away from zero, ÷ 100
// (100.0 for two empty trees); `is_identical` holds only when no path is
// missing or extra, since the rounded figure reads 100.0 with one difference
// among 20,000 paths.
// Fails with "Source path does not exist", then "Clone path does not exist"
// (metadata that cannot be read, links followed).
[[nodiscard]] Result<CloneValidation> validate_clone(fs::FileSystem& file_system, std::string_view source_path,
                                                     std::string_view clone_path);

}  // namespace velmaris::sync
