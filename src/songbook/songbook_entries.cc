#include "songbook/songbook_entries.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"
#include "core/text/white_space.h"
#include "scanner/parser/karaoke_brand_codes.h"
#include "songbook/songbook_casing.h"
#include "songbook/songbook_patterns.h"

namespace velmaris::songbook {
namespace {

constexpr std::string_view kPartSeparator = " - ";
// The comma swap turns "Surname, Given Names" round only for a short tail.
constexpr std::size_t kSwapTailMaxBytes = 24;
constexpr std::size_t kSwapTailMaxWords = 3;
// An artist that is a short name ending in a number once its leading track
// number is gone ("01 Track 2" → "Track 2") is not a name.
constexpr std::size_t kNumberedNameMaxWords = 3;

bool is_ascii_digit(char byte) { return byte >= '0' && byte <= '9'; }

std::vector<std::string_view> split_parts(std::string_view stem) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t separator = stem.find(kPartSeparator);
    parts.push_back(text::trim_white_space(stem.substr(0, separator)));
    if (separator == std::string_view::npos) return parts;
    stem.remove_prefix(separator + kPartSeparator.size());
  }
}

// The parts in [first, end) that `keep` accepts.
template <class Keep>
std::vector<std::string_view> select_parts(const std::vector<std::string_view>& parts, std::size_t first,
                                           std::size_t end, Keep&& keep) {
  std::vector<std::string_view> kept;
  for (std::size_t index = first; index < end; ++index) {
    if (keep(parts[index])) kept.push_back(parts[index]);
  }
  return kept;
}

std::string join_parts(const std::vector<std::string_view>& parts, std::size_t first, std::size_t end) {
  std::string joined;
  for (std::size_t index = first; index < end; ++index) {
    if (index > first) joined.append(kPartSeparator);
    joined.append(parts[index]);
  }
  return joined;
}

std::string join_parts(const std::vector<std::string_view>& parts) { return join_parts(parts, 0, parts.size()); }

std::optional<ArtistAndTitle> from_brand_pattern(const text::Regex& pattern, std::string_view stem) {
  const std::optional<text::RegexMatch> match = pattern.match(stem);
  if (!match) return std::nullopt;
  return ArtistAndTitle{std::string(text::trim_white_space(match->group(2).value_or(""))),
                        std::string(text::trim_white_space(match->group(3).value_or("")))};
}

std::optional<ArtistAndTitle> from_stem_without_brand_prefix(std::string_view stem) {
  if (!has_brand_code_prefix(stem)) return std::nullopt;
  std::string_view rest = stem;
  if (const std::optional<text::RegexMatch> prefix = brand_prefix_strip().match(stem)) {
    rest.remove_prefix(prefix->group(0)->size());
  }
  const std::vector<std::string_view> parts = split_parts(rest);
  if (parts.size() < 2) return std::nullopt;
  return ArtistAndTitle{std::string(parts[0]), join_parts(parts, 1, parts.size())};
}

// Trimmed, "_" as a space, leading symbols and genre tags removed.
std::string clean(std::string_view raw) {
  std::string spaced(text::trim_white_space(raw));
  std::replace(spaced.begin(), spaced.end(), '_', ' ');
  const std::string_view stripped = strip_leading_symbols(spaced);
  // Every genre tag opens with "(": most names hold none and skip the search.
  if (stripped.find('(') == std::string_view::npos) return std::string(stripped);
  return genre_tag().remove_all(stripped);
}

// "Surname, Given Names" → "Given Names Surname" when the part after the
// first comma is short; otherwise unchanged.
std::string swap_at_comma(std::string artist) {
  const std::size_t comma = artist.find(',');
  if (comma == std::string::npos) return artist;
  const std::string_view text = artist;
  const std::string_view before = text::trim_white_space(text.substr(0, comma));
  const std::string_view after = text::trim_white_space(text.substr(comma + 1));
  if (before.empty() || after.empty() || after.size() > kSwapTailMaxBytes ||
      text::split_white_space(after).size() > kSwapTailMaxWords) {
    return artist;
  }
  std::string swapped(after);
  swapped.push_back(' ');
  swapped.append(before);
  return swapped;
}

// Words joined by single spaces (as the casing leaves them) made only of
// ASCII digits and spaces.
bool only_digits_and_spaces(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char byte) { return is_ascii_digit(byte) || byte == ' '; });
}

// The artist without a leading track number, or nullopt when nothing that
// is a name is left. REQUIRES: `artist` begins with an ASCII digit and its
// words are joined by single spaces.
std::optional<std::string> without_track_number(std::string_view artist) {
  std::size_t start = 0;
  while (start < artist.size() && is_ascii_digit(artist[start])) ++start;
  const std::string_view rest = text::trim_leading_white_space(artist.substr(start));
  if (rest.empty() || only_digits_and_spaces(rest)) return std::nullopt;
  const std::vector<std::string_view> words = text::split_white_space(rest);
  const std::string_view last = words.back();
  if (words.size() <= kNumberedNameMaxWords && std::all_of(last.begin(), last.end(), is_ascii_digit)) {
    return std::nullopt;
  }
  return title_case_artist(rest);
}

// The cased entry of one row, or nullopt when the row gives none.
std::optional<SongbookEntry> entry_of(const SongbookRow& row) {
  if (row.filename.starts_with("._")) return std::nullopt;
  ArtistAndTitle raw;
  if (row.artist && !row.artist->empty() && row.title && !row.title->empty()) {
    raw = {*row.artist, *row.title};
  } else if (std::optional<ArtistAndTitle> read = read_artist_and_title(file_stem(row.filename))) {
    raw = std::move(*read);
  } else {
    return std::nullopt;
  }

  SongbookEntry entry;
  entry.artist = title_case_artist(strip_leading_symbols(swap_at_comma(clean(raw.artist))));
  entry.title = title_case_title(clean(raw.title));
  if (entry.artist.empty() || entry.title.empty()) return std::nullopt;
  if (only_digits_and_spaces(entry.artist)) return std::nullopt;
  if (is_ascii_digit(entry.artist.front())) {
    std::optional<std::string> named = without_track_number(entry.artist);
    if (!named) return std::nullopt;
    entry.artist = std::move(*named);
  }
  return entry;
}

// Lower-cased, leading symbols removed, trimmed: texts that differ only in
// letter case or leading punctuation share a key.
std::string duplicate_key(const std::string& lower) { return std::string(strip_leading_symbols(lower)); }

struct PairHash {
  std::size_t operator()(const std::pair<std::string, std::string>& key) const {
    const std::size_t first = std::hash<std::string>()(key.first);
    return first ^ (std::hash<std::string>()(key.second) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
  }
};

struct SortableEntry {
  std::string lower_artist;
  std::string lower_title;
  SongbookEntry entry;
};

}  // namespace

std::string_view file_stem(std::string_view filename) {
  const std::size_t dot = filename.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return filename;
  return filename.substr(0, dot);
}

bool has_brand_code_prefix(std::string_view text) {
  // The upper-cased text may be longer than `text` ("ß" → "SS"): the byte
  // after the code is read from it, never from `text`.
  const std::string upper = text::to_upper(text);
  return std::any_of(
      scanner::kKaraokeBrandCodes.begin(), scanner::kKaraokeBrandCodes.end(), [&](std::string_view code) {
        return upper.size() > code.size() && upper.starts_with(code) && is_ascii_digit(upper[code.size()]);
      });
}

bool is_brand_code(std::string_view text) {
  return scanner::is_karaoke_brand_code(text::to_upper(text::trim_white_space(text)));
}

std::string_view strip_leading_symbols(std::string_view text) {
  while (!text.empty()) {
    const text::DecodedCodePoint point = text::decode_first_code_point(text);
    if (point.valid && text::is_alphanumeric(point.code_point)) break;
    text.remove_prefix(point.length);
  }
  return text::trim_white_space(text);
}

std::optional<ArtistAndTitle> read_artist_and_title(std::string_view stem) {
  if (auto read = from_brand_pattern(songbook_brand_prefix_comma(), stem)) return read;
  if (auto read = from_brand_pattern(songbook_brand_prefix(), stem)) return read;

  const std::vector<std::string_view> parts = split_parts(stem);
  const std::size_t count = parts.size();
  if (count >= 3 && has_brand_code_prefix(parts[0])) {
    const std::vector<std::string_view> unbranded =
        select_parts(parts, 2, count, [](std::string_view part) { return !has_brand_code_prefix(part); });
    return ArtistAndTitle{std::string(parts[1]),
                          unbranded.empty() ? join_parts(parts, 2, count) : join_parts(unbranded)};
  }
  if (count >= 3 && is_brand_code(parts.back())) {
    return ArtistAndTitle{std::string(parts[0]), join_parts(parts, 1, count - 1)};
  }
  if (count >= 2) {
    std::string title =
        join_parts(select_parts(parts, 1, count, [](std::string_view part) { return !is_brand_code(part); }));
    if (!title.empty()) return ArtistAndTitle{std::string(parts[0]), std::move(title)};
  }
  return from_stem_without_brand_prefix(stem);
}

SongbookEntries build_songbook_entries(const std::vector<SongbookRow>& rows) {
  std::vector<SortableEntry> kept;
  kept.reserve(rows.size());
  std::unordered_set<std::pair<std::string, std::string>, PairHash> keys;
  keys.reserve(rows.size());
  std::uint64_t reached = 0;
  for (const SongbookRow& row : rows) {
    std::optional<SongbookEntry> entry = entry_of(row);
    if (!entry) continue;
    ++reached;
    SortableEntry sortable{text::to_lower(entry->artist), text::to_lower(entry->title), std::move(*entry)};
    if (!keys.emplace(duplicate_key(sortable.lower_artist), duplicate_key(sortable.lower_title)).second) continue;
    kept.push_back(std::move(sortable));
  }
  // Sorting places rather than the entries themselves moves 4 bytes per step
  // instead of five strings.
  std::vector<std::uint32_t> order(kept.size());
  for (std::uint32_t place = 0; place < order.size(); ++place) order[place] = place;
  std::stable_sort(order.begin(), order.end(), [&kept](std::uint32_t left, std::uint32_t right) {
    const SortableEntry& a = kept[left];
    const SortableEntry& b = kept[right];
    if (a.lower_artist != b.lower_artist) return a.lower_artist < b.lower_artist;
    return a.lower_title < b.lower_title;
  });

  SongbookEntries result;
  result.duplicates_removed = reached - kept.size();
  result.entries.reserve(kept.size());
  for (const std::uint32_t place : order) result.entries.push_back(std::move(kept[place].entry));
  return result;
}

}  // namespace velmaris::songbook
