/*
 * Judges folders by their names and by what they hold, using fixed word lists and a misspelling
 * table and no shared mutable state. `normalize_folder_name` produces the keys `duplicate_folders`
 * groups on, and `suspicious_reason` is the test `suspicious_folders` applies to each folder.
 * `suggest_folder_name`, which falls back on `name_similarity`, supplies `misspelled_folders`.
 * `mislabeled_folders` tallies the scan's rows per top-level folder and passes each tally to
 * `mislabel_findings`. Each result list is built in input order and then, where it is sorted,
 * sorted stably, so ties keep that order.
 */
#include "organize/analysis/folder_name_checks.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"
#include "organize/organize_paths.h"

namespace velmaris::organize {
namespace {

// Compared as whole words after lower-casing, and only trailing words are ever dropped, so "new
// music" keeps "new".
constexpr std::array<std::string_view, 18> kNoiseWords = {"jan",  "feb",  "mar",    "apr", "may", "jun",
                                                          "jul",  "aug",  "sep",    "oct", "nov", "dec",
                                                          "test", "copy", "backup", "bak", "old", "new"};

struct SuspiciousRule {
  std::array<std::string_view, 12> contains;  // unused slots are empty
  std::string_view reason;
};

// Only the first rule that matches in `suspicious_reason` decides which of these texts a folder
// gets.
constexpr std::string_view kBackupReason = "Old backup — likely not needed on a DJ drive";
constexpr std::string_view kDesktopReason = "Desktop dump — loose files from a computer desktop";
constexpr std::string_view kEventReason = "One-off event files — not part of the reusable library";
constexpr std::string_view kUnsortedReason = "Unsorted/temporary content — should be organized or removed";
constexpr std::string_view kPersonalReason = "Personal content — doesn't belong on a DJ drive";

// Tested as substrings. The trailing space in "bak " keeps "bakery" from matching, but it also
// means a name that ends in "bak" does not match.
constexpr std::array<std::string_view, 4> kBackupWords = {"thunderbird", "backup", "back up", "bak "};
constexpr std::array<std::string_view, 6> kEventWords = {"wedding",   "birthday", "party ",
                                                         "reception", "ceremony", "mitzvah"};
// "old " needs a following space so that names such as "golden" are not caught; a name that is
// exactly "old" is matched separately in `suspicious_reason`.
constexpr std::array<std::string_view, 12> kUnsortedWords = {"assorted", "misc", "unsorted", "temp", "stuff",  "shit",
                                                             "crap",     "junk", "random",   "old ", "delete", "trash"};
constexpr std::array<std::string_view, 5> kPersonalWords = {"personal", "photos", "pictures", "documents", "homework"};

// Tried in this order. The first misspelling found anywhere in the name wins, and every occurrence
// of it is replaced, so "karoake karoake" becomes "karaoke karaoke".
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kMisspellingFixes = {{
    {"virutal", "virtual"},
    {"neesd sorting", "needs sorting"},
    {"assorted shit", "assorted"},
    {"dowloads", "downloads"},
    {"desktpo", "desktop"},
    {"karoake", "karaoke"},
    {"coutry", "country"},
    {"pormo", "promo"},
}};

// Order matters: `suggest_folder_name` takes the first name inside the similarity band, not the
// most similar one.
constexpr std::array<std::string_view, 15> kExpectedFolderNames = {
    "music videos", "karaoke", "country",       "downloads", "promo", "vj street", "audio", "archive",
    "desktop",      "virtual", "needs sorting", "top 40",    "latin", "hip hop",   "rnb"};

constexpr double kKnownMisspellingConfidence = 0.95;
// Top-level folders with fewer files than this are never reported as mislabelled, however their
// files are split.
constexpr std::uint64_t kMislabelMinimumFiles = 10;

template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
  // Plain substring search, so a word can match in the middle of a longer word.
  return std::any_of(words.begin(), words.end(),
                     [text](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool is_noise_word(std::string_view word) {
  // A word made only of digits, such as a year like "2019", counts as noise.
  if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  return std::find(kNoiseWords.begin(), kNoiseWords.end(), word) != kNoiseWords.end();
}

// Copies the text between matches and appends `to` for each one. Matches are found left to right
// without overlap, and the search resumes after the replaced span, so the replacement text is
// never searched again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

FolderInfo folder_info(const FolderStat& folder) {
  return FolderInfo{folder.path, folder.name, folder.file_count, folder.total_bytes};
}

// Sum of the file counts of a group's folders; it is the sort key in `duplicate_folders`.
std::uint64_t files_of(const DuplicateFolderGroup& group) {
  std::uint64_t sum = 0;
  for (const FolderInfo& folder : group.folders) sum += folder.file_count;
  return sum;
}

// "(count ÷ files) × 100", in that order.
double share(std::uint64_t count, std::uint64_t files) {
  return static_cast<double>(count) / static_cast<double>(files) * 100.0;
}

}  // namespace

std::string normalize_folder_name(std::string_view name) {
  std::string lower = text::to_lower(name);
  std::replace(lower.begin(), lower.end(), '_', ' ');
  std::replace(lower.begin(), lower.end(), '-', ' ');
  std::vector<std::string_view> words;
  std::string_view rest = lower;
  std::size_t word_start = 0;
  std::size_t at = 0;
  while (at < rest.size()) {
    // Decodes one code point at a time so that multi-byte white space also splits words.
    // `word_start` then moves past the separator's full byte length.
    const text::DecodedCodePoint point = text::decode_first_code_point(rest.substr(at));
    if (text::is_white_space(point.code_point)) {
      // The `at > word_start` test drops the empty words a run of white space would produce, such
      // as the three spaces left by " - ".
      if (at > word_start) words.push_back(rest.substr(word_start, at - word_start));
      word_start = at + point.length;
    }
    at += point.length;
  }
  if (at > word_start) words.push_back(rest.substr(word_start, at - word_start));

  std::size_t kept = words.size();
  while (kept > 0 && is_noise_word(words[kept - 1])) --kept;
  // When every word is noise, all words are kept. For example, "Old_Backup_2020" gives the words
  // old, backup and 2020, all of them noise, so the result is "old backup 2020".
  if (kept == 0) kept = words.size();

  std::string normalized;
  for (std::size_t i = 0; i < kept; ++i) {
    if (i > 0) normalized += ' ';
    normalized.append(words[i]);
  }
  return normalized;
}

double name_similarity(std::string_view a, std::string_view b) {
  const std::u32string x = text::decode_utf8(a);
  const std::u32string y = text::decode_utf8(b);
  const std::size_t longest = std::max(x.size(), y.size());
  // Both texts are empty only here, and returning early also avoids dividing by zero.
  if (longest == 0) return 1.0;
  // Two rows of the edit-distance table: distances from a prefix of x to
  // every prefix of y.
  std::vector<std::size_t> previous(y.size() + 1);
  std::vector<std::size_t> current(y.size() + 1);
  // First row: turning the empty prefix of x into the first j values of y costs j insertions.
  for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      // Minimum of deletion, insertion and substitution (free when the two values are equal).
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    // After the swap, `previous` holds the newest row. If x is empty the loop never runs, and
    // `previous[y.size()]` is still the length of y. For example, "karoke" against "karaoke" has
    // distance 1 and longest 7, giving 1 − 1/7 ≈ 0.857.
    std::swap(previous, current);
  }
  return 1.0 - static_cast<double>(previous[y.size()]) / static_cast<double>(longest);
}

// The order of the checks sets precedence: "wedding backup" gets the backup reason, not the event
// reason.
std::optional<std::string_view> suspicious_reason(std::string_view lower_name) {
  if (contains_any(lower_name, kBackupWords)) return kBackupReason;
  // Only a name longer than "desktop" that starts with it counts, so "desktop" alone passes and
  // "desktop files" does not.
  if (lower_name.starts_with("desktop") && lower_name.size() > std::string_view("desktop").size()) {
    return kDesktopReason;
  }
  if (contains_any(lower_name, kEventWords)) return kEventReason;
  if (contains_any(lower_name, kUnsortedWords) || lower_name == "old") return kUnsortedReason;
  if (contains_any(lower_name, kPersonalWords)) return kPersonalReason;
  return std::nullopt;
}

std::optional<Suggestion> suggest_folder_name(std::string_view lower_name) {
  for (const auto& [misspelling, correction] : kMisspellingFixes) {
    // The whole name is fixed, not just the misspelt part: "karoake videos" becomes "karaoke
    // videos".
    if (contains(lower_name, misspelling)) {
      return Suggestion{replace_all(lower_name, misspelling, correction), kKnownMisspellingConfidence};
    }
  }
  for (std::string_view expected : kExpectedFolderNames) {
    const double similarity = name_similarity(lower_name, expected);
    // The upper bound skips an exact match with this expected name, but the loop goes on to try
    // the remaining names.
    if (similarity > 0.7 && similarity < 1.0) return Suggestion{std::string(expected), similarity};
  }
  return std::nullopt;
}

std::vector<MislabeledFolder> mislabel_findings(std::string_view lower_name, const FolderContent& content) {
  std::vector<MislabeledFolder> findings;
  // This guard keeps `share` from dividing by zero.
  if (content.files == 0) return findings;
  // A media type absent from the map counts as 0.
  auto type_count = [&](std::string_view type) -> std::uint64_t {
    auto found = content.by_media_type.find(std::string(type));
    return found == content.by_media_type.end() ? 0 : found->second;
  };
  auto add = [&](std::string_view expected, std::string description) {
    MislabeledFolder finding;
    finding.expected_type = expected;
    finding.mismatch_description = std::move(description);
    findings.push_back(std::move(finding));
  };
  // Computed once because it also exempts folders named both "country" and "music video" from the
  // country rule.
  const bool music_video = contains(lower_name, "music video");
  if (contains(lower_name, "karaoke")) {
    // Counts files whose media type is "karaoke" together with files tagged "karaoke_video".
    const double karaoke = share(type_count("karaoke") + content.karaoke_video, content.files);
    if (karaoke < 50) {
      add("karaoke", fmt::format("Named 'karaoke' but only {:.0f}% of files are karaoke content", karaoke));
    }
  }
  if (music_video) {
    const double videos = share(type_count("music_video"), content.files);
    if (videos < 50) {
      add("music_video", fmt::format("Named 'music videos' but only {:.0f}% are actually video files", videos));
    }
  }
  if (contains(lower_name, "country") && !music_video) {
    const double promo = share(content.promo_pack + content.dj_service, content.files);
    if (promo > 30) {
      add("country", fmt::format("Named 'country' but {:.0f}% is promo packs or DJ service content — likely a "
                                 "general video dump",
                                 promo));
    }
  }
  // "vj" is a substring test. For example, a "vj street" folder with 40 files, 10 of them
  // DJ-service edits, gives 25% and is flagged; a folder with 20 files or fewer is never flagged
  // by this rule.
  if (contains(lower_name, "vj")) {
    const double edits = share(content.dj_service, content.files);
    if (content.files > 20 && edits < 30) {
      add("dj_service",
          fmt::format("Named as VJ/DJ folder but only {:.0f}% has DJ service edits (Clean/Dirty/Extended)", edits));
    }
  }
  return findings;
}

std::vector<DuplicateFolderGroup> duplicate_folders(const std::vector<FolderStat>& folders) {
  std::vector<std::string> normalized;
  normalized.reserve(folders.size());
  for (const FolderStat& folder : folders) normalized.push_back(normalize_folder_name(folder.name));

  std::vector<DuplicateFolderGroup> groups;
  // Views into the paths of `folders`, which outlives this call. A folder already recorded here is
  // not paired again as a nested duplicate.
  std::unordered_set<std::string_view> grouped_paths;

  // Similar names, each name's folders in folder order.
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
  std::vector<std::string_view> names_in_order;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // Normalised names of two bytes or fewer are too short to group.
    if (normalized[i].size() <= 2) continue;
    // Keys view strings in `normalized`, which is not resized after this point, so the views stay
    // valid. Grouping needs identical normalised names.
    auto [entry, added] = by_name.try_emplace(normalized[i]);
    if (added) names_in_order.push_back(normalized[i]);
    entry->second.push_back(i);
  }
  for (std::string_view name : names_in_order) {
    const std::vector<std::size_t>& members = by_name[name];
    if (members.size() < 2) continue;
    DuplicateFolderGroup group;
    group.canonical_name = name;
    group.description = fmt::format("{} folders with similar name \"{}\"", members.size(), name);
    for (std::size_t i : members) {
      group.folders.push_back(folder_info(folders[i]));
      grouped_paths.insert(folders[i].path);
    }
    groups.push_back(std::move(group));
  }

  // A folder inside a folder of the same normalised name that holds files.
  std::unordered_map<std::string_view, std::size_t> by_path;
  for (std::size_t i = 0; i < folders.size(); ++i) by_path.emplace(folders[i].path, i);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const FolderStat& child = folders[i];
    std::optional<std::string_view> parent_path = parent_folder(child.path);
    if (!parent_path) continue;
    const std::string_view parent_name = last_component(*parent_path);
    // A parent path with no last component is skipped.
    if (parent_name.empty()) continue;
    auto parent = by_path.find(*parent_path);
    if (parent == by_path.end()) continue;
    if (normalized[parent->second] != normalized[i]) continue;
    // A pair is skipped if either folder already belongs to a group, whether that is a
    // similar-name group or an earlier nested pair.
    if (grouped_paths.contains(child.path) || grouped_paths.contains(*parent_path)) continue;
    DuplicateFolderGroup group;
    group.canonical_name = normalized[i];
    group.description = fmt::format("Nested duplicate: \"{}\" inside \"{}\"", child.name, parent_name);
    FolderInfo outer = folder_info(folders[parent->second]);
    // The outer folder is named from its path's last component rather than from its stored name.
    outer.folder_name = parent_name;
    group.folders = {std::move(outer), folder_info(child)};
    grouped_paths.insert(child.path);
    grouped_paths.insert(folders[parent->second].path);
    groups.push_back(std::move(group));
  }

  // Stable, so groups holding the same number of files keep the order in which they were built.
  std::stable_sort(groups.begin(), groups.end(), [](const DuplicateFolderGroup& a, const DuplicateFolderGroup& b) {
    return files_of(a) > files_of(b);
  });
  return groups;
}

std::vector<SuspiciousFolder> suspicious_folders(const std::vector<FolderStat>& folders) {
  std::vector<SuspiciousFolder> found;
  for (const FolderStat& folder : folders) {
    // Negative depths, depths deeper than 2 and nameless folders are skipped.
    if (folder.depth < 0 || folder.depth > 2 || folder.name.empty()) continue;
    std::optional<std::string_view> reason = suspicious_reason(text::to_lower(folder.name));
    if (!reason) continue;
    found.push_back(
        SuspiciousFolder{folder.path, folder.name, std::string(*reason), folder.file_count, folder.total_bytes});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const SuspiciousFolder& a, const SuspiciousFolder& b) { return a.total_bytes > b.total_bytes; });
  return found;
}

std::vector<CaseCollision> case_collisions(const std::vector<FolderStat>& folders) {
  std::unordered_map<std::string, std::vector<std::size_t>> by_lower;
  std::vector<const std::string*> order;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    auto [entry, added] = by_lower.try_emplace(text::to_lower(folders[i].name));
    // Holds pointers to the map's keys. Nodes of an `unordered_map` keep their addresses across
    // rehashing, so the pointers stay valid and record first-seen order.
    if (added) order.push_back(&entry->first);
    entry->second.push_back(i);
  }
  std::vector<CaseCollision> collisions;
  for (const std::string* lower : order) {
    const std::vector<std::size_t>& members = by_lower.find(*lower)->second;
    if (members.size() < 2) continue;
    const std::string& first = folders[members.front()].name;
    // Folders whose names are identical, case included, are not a collision even when they lie in
    // different places.
    if (std::all_of(members.begin(), members.end(), [&](std::size_t i) { return folders[i].name == first; })) {
      continue;
    }
    CaseCollision collision;
    collision.normalized_name = *lower;
    std::vector<std::string_view> names;
    for (std::size_t i : members) {
      collision.folders.push_back(folders[i].path);
      // The warning lists each folder's last path component; an empty component is left out of the
      // list but its path is still reported.
      const std::string_view name = last_component(folders[i].path);
      if (!name.empty()) names.push_back(name);
    }
    collision.warning = fmt::format(
        "Folders {} differ only by case — on exFAT/APFS they are the SAME folder, causing move/copy confusion",
        fmt::join(names, ", "));
    collisions.push_back(std::move(collision));
  }
  return collisions;
}

std::vector<MislabeledFolder> mislabeled_folders(const ScanFiles& files) {
  struct Tally {
    std::string_view folder;
    std::uint64_t files = 0;
    std::vector<std::pair<std::string_view, std::uint64_t>> by_media_type;  // few distinct types
    std::uint64_t karaoke_video = 0;
    std::uint64_t promo_pack = 0;
    std::uint64_t dj_service = 0;
  };
  std::vector<Tally> tallies;
  std::unordered_map<std::string_view, std::size_t> index;
  std::string_view last_folder;
  std::size_t last = 0;
  for (const FileRow& file : files.rows) {
    const std::string_view folder = top_level_folder(file.path, files.drive_path);
    // Rows that have no top-level folder under the drive path are not counted for any folder.
    if (folder.empty()) continue;
    // Consecutive rows usually share a folder, so the hash lookup runs only when the folder
    // changes. `index` keeps tallies in the order each folder first appears.
    if (tallies.empty() || folder != last_folder) {
      auto [found, added] = index.try_emplace(folder, tallies.size());
      if (added) {
        tallies.emplace_back();
        tallies.back().folder = folder;
      }
      last = found->second;
      last_folder = folder;
    }
    Tally& tally = tallies[last];
    ++tally.files;
    // Linear search over the folder's few distinct media types.
    auto type = std::find_if(tally.by_media_type.begin(), tally.by_media_type.end(),
                             [&](const auto& entry) { return entry.first == file.media_type; });
    if (type == tally.by_media_type.end()) {
      tally.by_media_type.emplace_back(file.media_type, 1);
    } else {
      ++type->second;
    }
    if (file.content_tag) {
      if (*file.content_tag == "karaoke_video") ++tally.karaoke_video;
      if (*file.content_tag == "promo_pack") ++tally.promo_pack;
      if (*file.content_tag == "dj_service") ++tally.dj_service;
    }
  }

  std::vector<MislabeledFolder> mislabeled;
  for (const Tally& tally : tallies) {
    if (tally.files < kMislabelMinimumFiles) continue;
    FolderContent content;
    content.files = tally.files;
    // Copied into the map that `FolderContent` uses; `actual_breakdown` later reuses that map.
    for (const auto& [type, count] : tally.by_media_type) content.by_media_type[std::string(type)] = count;
    content.karaoke_video = tally.karaoke_video;
    content.promo_pack = tally.promo_pack;
    content.dj_service = tally.dj_service;
    for (MislabeledFolder& finding : mislabel_findings(text::to_lower(tally.folder), content)) {
      // The full path is rebuilt from the drive path and the folder name.
      finding.path = fmt::format("{}/{}", files.drive_path, tally.folder);
      finding.folder_name = tally.folder;
      finding.actual_breakdown = content.by_media_type;
      finding.total_files = content.files;
      mislabeled.push_back(std::move(finding));
    }
  }
  return mislabeled;
}

std::vector<MisspelledFolder> misspelled_folders(const std::vector<FolderStat>& folders) {
  std::vector<MisspelledFolder> found;
  for (const FolderStat& folder : folders) {
    // Only top-level folders are checked, and each name is lower-cased before matching.
    if (folder.depth != 1) continue;
    std::optional<Suggestion> suggestion = suggest_folder_name(text::to_lower(folder.name));
    if (!suggestion) continue;
    found.push_back(MisspelledFolder{folder.path, folder.name, std::move(suggestion->name), suggestion->confidence});
  }
  // Stable, so suggestions with equal confidence keep folder order.
  std::stable_sort(found.begin(), found.end(),
                   [](const MisspelledFolder& a, const MisspelledFolder& b) { return a.confidence > b.confidence; });
  return found;
}

}  // namespace velmaris::organize
