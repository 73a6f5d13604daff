#pragma once

// The organisation analysis's judgements of folders by their names:
// duplicate, suspicious, case-colliding, mislabelled and misspelled folders.
// Lower-casing is full Unicode (root locale); containment tests are substring
// tests on the lower-cased text. None of these can fail.
//
// Lists said to come "in group order" are in the order the group's first
// folder comes in `folders`; callers must not rely on that order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "organize/analysis/organize_analysis.h"
#include "organize/analysis/scan_files.h"

namespace velmaris::organize {

// Lower-cases `name`, turns "_" and "-" into spaces, splits it into words at
// Unicode white space, drops noise words from the end (all-digit words,
// month abbreviations, "test", "copy", "backup", "bak", "old", "new"; none
// when every word is noise) and joins the rest with single spaces.
//   "Karaoke_2019" → "karaoke", "Music Videos - Copy" → "music videos",
//   "2019" → "2019".
std::string normalize_folder_name(std::string_view name);

// 1 − d ÷ m: d the Levenshtein distance of the two texts in Unicode scalar
// values, m the longer length in scalar values; 1 for two empty texts.
double name_similarity(std::string_view a, std::string_view b);

// The reason a folder with this lower-cased name is suspicious, if it is.
std::optional<std::string_view> suspicious_reason(std::string_view lower_name);

// The suggestion for a top-level folder with this lower-cased name: a known
// misspelling fixed (confidence 0.95), else the first expected folder name
// whose similarity is above 0.7 and below 1.
struct Suggestion {
  std::string name;
  double confidence = 0;
};
std::optional<Suggestion> suggest_folder_name(std::string_view lower_name);

// The files of one top-level folder, counted for the mislabelling rules.
struct FolderContent {
  std::uint64_t files = 0;
  std::map<std::string, std::uint64_t> by_media_type;
  std::uint64_t karaoke_video = 0;  // files by content tag
  std::uint64_t promo_pack = 0;
  std::uint64_t dj_service = 0;
};
// The mislabelling rules that flag a folder of this lower-cased name, in rule
// order (path, folder_name, actual_breakdown and total_files left empty).
std::vector<MislabeledFolder> mislabel_findings(std::string_view lower_name, const FolderContent& content);

// Similar-name groups (in group order), then nested duplicates (in folder
// order), all sorted by the files they hold, largest first (stable).
std::vector<DuplicateFolderGroup> duplicate_folders(const std::vector<FolderStat>& folders);
// Folders at depth 0 to 2 with a suspicious name, by size, largest first.
std::vector<SuspiciousFolder> suspicious_folders(const std::vector<FolderStat>& folders);
// Folders whose names are equal but for letter case, in group order.
std::vector<CaseCollision> case_collisions(const std::vector<FolderStat>& folders);
// Top-level folders of at least 10 files (at any depth) whose names promise
// content they do not hold, in folder order, each folder's findings in rule
// order.
std::vector<MislabeledFolder> mislabeled_folders(const ScanFiles& files);
// Top-level folders (depth 1) with a suggestion, by confidence, highest first
// (stable).
std::vector<MisspelledFolder> misspelled_folders(const std::vector<FolderStat>& folders);

}  // namespace velmaris::organize
