/*
 * Holds the cleanup survey's fixed name tables and answers questions about one name against them.
 * Junk folders and partial-download extensions are matched exactly. Similar, stale and non-DJ
 * folders are matched as substrings of a lower-cased name, and misspelt folder names are rewritten
 * so the letter case around each fix is kept. Every lookup walks its table in order, so the table
 * order decides which row wins when a name matches several. The anonymous helpers split a name at
 * its last dot, find the first contained pattern and rebuild a name around each misspelling.
 */
#include "organize/wizard/cleanup_rules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/ascii_case.h"
#include "organize/wizard/drive_walks.h"

namespace velmaris::organize {
namespace {

using Pattern = std::pair<std::string_view, std::string_view>;  // pattern, what it gives

// Compared against the raw entry bytes, not the lossy display name, so a junk name is found even
// beside non-UTF-8 siblings.
constexpr auto kJunkFolderNames = std::to_array<std::string_view>({
    "$RECYCLE.BIN",
    "$UGM",
    "System Volume Information",
    ".Spotlight-V100",
    ".Trashes",
    ".TemporaryItems",
    ".fseventsd",
});

constexpr auto kPartialDownloadExtensions = std::to_array<std::string_view>({"crdownload", "part", "tmp", "download"});

// suggested_folder_for takes the first exact match, so keys must stay lower-case like the
// extensions loose_file_extension produces.
constexpr auto kLooseFileFolders = std::to_array<Pattern>({
    {"mp4", "Music Videos"}, {"mkv", "Music Videos"},  {"avi", "Music Videos"}, {"flv", "Music Videos"},
    {"mpg", "Music Videos"}, {"webm", "Music Videos"}, {"mp3", "Audio"},        {"wav", "Audio"},
    {"m4a", "Audio"},        {"wma", "Audio"},         {"aac", "Audio"},        {"ogg", "Audio"},
    {"flac", "Audio"},       {"zip", "Karaoke"},       {"cdg", "Karaoke"},      {"jpg", "Images"},
    {"png", "Images"},       {"gif", "Images"},        {"bmp", "Images"},       {"xml", "Documents"},
    {"txt", "Documents"},    {"ini", "Documents"},     {"json", "Documents"},
});

// Matched as substrings, so one name can hit several keywords: "karaoke videos" yields both
// "karaoke" and "video", and "vj" hits inside any longer word holding those two letters.
constexpr auto kSimilarFolderKeywords = std::to_array<std::string_view>({
    "karaoke",
    "video",
    "music",
    "country",
    "top 40",
    "bingo",
    "desktop",
    "vj",
});

// Searched in this order against a lower-cased name, so patterns must be lower-case; a name
// holding both "2008" and "aug 31" gets the 2008 reason because that row comes first.
constexpr auto kStaleFolderPatterns = std::to_array<Pattern>({
    {"2008", "Very old backup from 2008"},
    {"2018", "Content from 2018 \u2014 may be outdated"},
    {"2021", "Content from 2021"},
    {"2022", "Content from 2022"},
    {"aug 31", "Date-specific folder \u2014 likely stale"},
    {"oct 22", "Date-specific folder \u2014 likely stale"},
    {"jan 23", "Date-specific \u2014 old backup"},
});

// Substring matching means "desktop 2" also catches a name such as "desktop 20".
constexpr auto kNonDjFolderPatterns = std::to_array<Pattern>({
    {"movies", "Personal movies \u2014 not DJ content"},
    {"comedy", "Comedy content"},
    {"kindercare", "Daycare/kids content"},
    {"thunderbird", "Email backup"},
    {"assorted shit", "Unsorted dump folder"},
    {"desktop 2", "Desktop dump"},
    {"desktop 3", "Desktop dump"},
});

// Left sides are searched in lower-cased text and must stay lower-case; right sides are written
// exactly as the fix should read for an all-lower or all-upper occurrence.
constexpr auto kTypoFolderFixes = std::to_array<Pattern>({
    {"virutal", "virtual"},
    {"vjstreet_test", "VJStreet_Test"},
});

// Examples: "a.b.part" gives "part", "README" gives all of "README", and "x." gives "".
std::string_view after_last_dot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Returns a view into the table's static text, so the result outlives `text`.
template <std::size_t N>
std::optional<std::string_view> first_contained(const std::array<Pattern, N>& patterns, std::string_view text) {
  for (const auto& [pattern, gives] : patterns) {
    if (text.find(pattern) != std::string_view::npos) return gives;
  }
  return std::nullopt;
}

// What replaces one occurrence of a (lower-case, ASCII) misspelling: the
// correction as written for the all-lower and the all-upper spelling; for a
// mixed one, the correction with its first letter in the case of the
// occurrence's first letter.
std::string correction_for(std::string_view occurrence, std::string_view misspelling, std::string_view correction) {
  std::string upper(misspelling);
  std::ranges::transform(upper, upper.begin(), text::ascii_upper);
  std::string corrected(correction);
  // Trace: occurrence "vJSTREET_test" equals neither "vjstreet_test" nor "VJSTREET_TEST", and its
  // first letter is lower, so the result is "vJStreet_Test".
  if (occurrence == misspelling || occurrence == upper || corrected.empty()) return corrected;
  // Only 'A' to 'Z' change under ascii_lower, so an occurrence starting with a digit or symbol
  // counts as lower-case.
  const bool capital = occurrence.front() != text::ascii_lower(occurrence.front());
  corrected.front() = capital ? text::ascii_upper(corrected.front()) : text::ascii_lower(corrected.front());
  return corrected;
}

// `name` with every occurrence of `misspelling` in any ASCII letter case
// replaced, left to right, without overlaps. Found in a copy lowered byte for
// byte, so that its positions are the name's.
std::string corrected_name(std::string_view name, std::string_view misspelling, std::string_view correction) {
  // ASCII-only lowering keeps every byte in place, so an index found in `lowered` cuts `name` at
  // the same spot.
  std::string lowered(name);
  std::ranges::transform(lowered, lowered.begin(), text::ascii_lower);
  std::string corrected;
  std::size_t from = 0;
  for (std::size_t at = lowered.find(misspelling); at != std::string::npos;
       at = lowered.find(misspelling, at + misspelling.size())) {
    corrected.append(name.substr(from, at - from));
    corrected += correction_for(name.substr(at, misspelling.size()), misspelling, correction);
    from = at + misspelling.size();
  }
  // The tail after the last match is copied unchanged; with no match this copies all of `name`.
  corrected.append(name.substr(from));
  return corrected;
}

}  // namespace

bool is_junk_folder_name(std::string_view name) {
  return std::ranges::find(kJunkFolderNames, name) != kJunkFolderNames.end();
}

bool is_partial_download(std::string_view name) {
  return std::ranges::find(kPartialDownloadExtensions, after_last_dot(name)) != kPartialDownloadExtensions.end();
}

// lower_text lowers ASCII directly and hands any non-ASCII text to text::to_lower.
std::string loose_file_extension(std::string_view name) { return lower_text(after_last_dot(name)); }

// Linear scan; anything not in the table, including "" for a name ending in a dot, gets "Other".
std::string_view suggested_folder_for(std::string_view extension) {
  for (const auto& [known, folder] : kLooseFileFolders) {
    if (known == extension) return folder;
  }
  return "Other";
}

// The span views the namespace-scope array, so it stays valid for the whole program.
std::span<const std::string_view> similar_folder_keyword_table() { return kSimilarFolderKeywords; }

// Results follow table order, not order in the name: "country music videos" yields "video",
// "music", "country".
std::vector<std::string_view> similar_folder_keywords(std::string_view lower_name) {
  std::vector<std::string_view> found;
  for (std::string_view keyword : kSimilarFolderKeywords) {
    if (lower_name.find(keyword) != std::string_view::npos) found.push_back(keyword);
  }
  return found;
}

std::optional<std::string_view> stale_folder_reason(std::string_view lower_name) {
  return first_contained(kStaleFolderPatterns, lower_name);
}

std::optional<std::string_view> non_dj_folder_reason(std::string_view lower_name) {
  return first_contained(kNonDjFolderPatterns, lower_name);
}

// Only the first table row found in lower_name is tried; if its rewrite leaves the name unchanged,
// later rows are not looked at.
std::optional<std::string> typo_suggestion(std::string_view name, std::string_view lower_name) {
  for (const auto& [misspelling, correction] : kTypoFolderFixes) {
    // The test uses the caller's lower_name, while corrected_name finds the occurrences again in
    // `name` lowered byte for byte.
    if (lower_name.find(misspelling) == std::string_view::npos) continue;
    std::string suggested = corrected_name(name, misspelling, correction);
    if (suggested == name) return std::nullopt;
    return suggested;
  }
  return std::nullopt;
}

const std::vector<OutdatedFormatRule>& outdated_format_rules() {
  // Built on the first call and kept until exit, so callers may hold the returned reference.
  static const std::vector<OutdatedFormatRule> kRules = {
      {"wma", "mp3", "Windows Media Audio \u2014 outdated, poor compatibility"},
      {"flv", "mp4", "Flash Video \u2014 deprecated, no longer supported"},
      {"mpg", "mp4", "MPEG-1 \u2014 low quality, should upgrade"},
      {"avi", "mp4", "AVI \u2014 large file size, limited metadata"},
      {"wmv", "mp4", "Windows Media Video \u2014 outdated"},
  };
  return kRules;
}

}  // namespace velmaris::organize
