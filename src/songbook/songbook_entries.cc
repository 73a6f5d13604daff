#include "songbook/songbook_entries.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/string_interner.h"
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
// What reserve() makes room for per row: an entry key, a file name.
constexpr std::size_t kTypicalKeyBytes = 32;
constexpr std::size_t kTypicalNameBytes = 64;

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

// The artist a row's artist text becomes, or nullopt when the row is
// dropped for it.
std::optional<std::string> cased_artist(std::string_view raw) {
  std::string artist = title_case_artist(strip_leading_symbols(swap_at_comma(clean(raw))));
  if (artist.empty() || only_digits_and_spaces(artist)) return std::nullopt;
  if (is_ascii_digit(artist.front())) return without_track_number(artist);
  return artist;
}

// Lower-cased, leading symbols removed, trimmed: texts that differ only in
// letter case or leading punctuation share a key.
std::string_view duplicate_key(std::string_view lower) { return strip_leading_symbols(lower); }

// What one artist text of the rows becomes; the same text always becomes
// the same, so each is cased once.
struct ArtistForm {
  bool usable = false;
  std::string cased;
  std::string lower;
  StringInterner::Id key = 0;  // duplicate_key(lower), interned
};

}  // namespace

struct SongbookBuilder::State {
  StringInterner artist_texts;      // the rows' artist texts
  std::vector<ArtistForm> artists;  // by the id of the text
  StringInterner artist_keys;
  // An entry's key: its artist key's id (4 bytes) and its title's key. The
  // id of the key is the entry's place in `kept`.
  StringInterner entry_keys;
  std::string key;
  struct Kept {
    std::uint32_t artist;
    std::string title;
    std::string lower_title;
    std::size_t filename_begin;  // in `filenames`
    std::size_t filename_size;
  };
  std::vector<Kept> kept;
  std::string filenames;
  std::uint64_t reached = 0;

  std::string_view filename_of(const Kept& entry) const {
    return std::string_view(filenames).substr(entry.filename_begin, entry.filename_size);
  }

  std::uint32_t artist_id(std::string_view raw) {
    const StringInterner::Id id = artist_texts.intern(raw);
    if (id < artists.size()) return id;
    ArtistForm form;
    if (std::optional<std::string> cased = cased_artist(raw)) {
      form.usable = true;
      form.lower = text::to_lower(*cased);
      form.cased = std::move(*cased);
      form.key = artist_keys.intern(duplicate_key(form.lower));
    }
    artists.push_back(std::move(form));
    return id;
  }
};

SongbookBuilder::SongbookBuilder() : state_(std::make_unique<State>()) {}
SongbookBuilder::~SongbookBuilder() = default;

void SongbookBuilder::reserve(std::size_t rows) {
  state_->kept.reserve(rows);
  state_->entry_keys.reserve(rows, rows * kTypicalKeyBytes);
  state_->filenames.reserve(rows * kTypicalNameBytes);
}

void SongbookBuilder::add(std::string_view filename, std::optional<std::string_view> artist,
                          std::optional<std::string_view> title) {
  State& state = *state_;
  if (filename.starts_with("._")) return;
  std::optional<ArtistAndTitle> read;
  if (!artist || artist->empty() || !title || title->empty()) {
    read = read_artist_and_title(file_stem(filename));
    if (!read) return;
    artist = read->artist;
    title = read->title;
  }
  const std::uint32_t artist_id = state.artist_id(*artist);
  const ArtistForm& form = state.artists[artist_id];
  if (!form.usable) return;
  std::string cased_title = title_case_title(clean(*title));
  if (cased_title.empty()) return;
  ++state.reached;

  std::string lower_title = text::to_lower(cased_title);
  state.key.assign(reinterpret_cast<const char*>(&form.key), sizeof form.key);
  state.key.append(duplicate_key(lower_title));
  const StringInterner::Id place = state.entry_keys.intern(state.key);
  if (place < state.kept.size() && filename >= state.filename_of(state.kept[place])) return;
  State::Kept entry{artist_id, std::move(cased_title), std::move(lower_title), state.filenames.size(), filename.size()};
  state.filenames.append(filename);
  if (place < state.kept.size()) {
    state.kept[place] = std::move(entry);
  } else {
    state.kept.push_back(std::move(entry));
  }
}

SongbookEntries SongbookBuilder::finish() {
  State& state = *state_;
  // The artists in order of their lower-cased text, equal texts one rank.
  std::vector<std::uint32_t> by_lower(state.artists.size());
  for (std::uint32_t id = 0; id < by_lower.size(); ++id) by_lower[id] = id;
  std::ranges::sort(by_lower, {}, [&](std::uint32_t id) -> const std::string& { return state.artists[id].lower; });
  std::vector<std::uint32_t> rank(state.artists.size(), 0);
  for (std::size_t i = 1; i < by_lower.size(); ++i) {
    const bool same = state.artists[by_lower[i]].lower == state.artists[by_lower[i - 1]].lower;
    rank[by_lower[i]] = rank[by_lower[i - 1]] + (same ? 0 : 1);
  }
  // Entries with the same lower-cased artist and title share a key, so no
  // two compare equal and the order is fixed whatever order the rows came in.
  std::vector<std::uint32_t> order(state.kept.size());
  for (std::uint32_t place = 0; place < order.size(); ++place) order[place] = place;
  std::ranges::sort(order, [&](std::uint32_t left, std::uint32_t right) {
    const State::Kept& a = state.kept[left];
    const State::Kept& b = state.kept[right];
    if (rank[a.artist] != rank[b.artist]) return rank[a.artist] < rank[b.artist];
    return a.lower_title < b.lower_title;
  });

  SongbookEntries result;
  result.duplicates_removed = state.reached - state.kept.size();
  result.entries.reserve(state.kept.size());
  for (const std::uint32_t place : order) {
    State::Kept& entry = state.kept[place];
    result.entries.push_back(SongbookEntry{state.artists[entry.artist].cased, std::move(entry.title)});
  }
  state_ = std::make_unique<State>();
  return result;
}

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
  SongbookBuilder builder;
  builder.reserve(rows.size());
  for (const SongbookRow& row : rows) builder.add(row.filename, row.artist, row.title);
  return builder.finish();
}

}  // namespace velmaris::songbook
