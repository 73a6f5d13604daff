#pragma once

// The songbook's entries: the karaoke rows of one scan turned into clean,
// cased, de-duplicated and sorted artist and title pairs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmaris::songbook {

// One karaoke row of a scan, as the scan stored it.
struct SongbookRow {
  std::string filename;
  std::optional<std::string> artist;
  std::optional<std::string> title;
};

struct SongbookEntry {
  std::string artist;
  std::string title;

  bool operator==(const SongbookEntry&) const = default;
};

struct SongbookEntries {
  std::vector<SongbookEntry> entries;  // sorted
  std::uint64_t duplicates_removed = 0;
};

// The entries of karaoke rows. Per row:
//   - a name beginning "._" (an AppleDouble file) is skipped;
//   - the stored artist and title when both are non-empty, else both read
//     from the file stem (read_artist_and_title); a stem that yields
//     neither skips the row;
//   - both cleaned (trimmed, "_" as spaces, leading symbols and genre tags
//     such as "(Duet)" removed), a "Surname, Name" artist of at most 24 bytes
//     and three words after the comma turned round, both cased
//     (title_case_artist, title_case_title);
//   - dropped when either is empty, or when the artist is only a track
//     number; leading ASCII digits of an artist go ("01 Adele" → "Adele"),
//     and an artist that is then only a short name ending in a number is
//     dropped;
//   - rows whose artist and title are the same once lower-cased and stripped
//     of leading symbols give one entry: that of the row whose file name
//     comes first (bytewise; among equal names the first added), the others
//     counted in duplicates_removed. Rows may so come in any order: the
//     entries are those the rows give in file name order.
// The kept entries are sorted by lower-cased artist and then lower-cased
// title, compared byte for byte (no two kept entries compare equal). Never
// fails. Not thread-safe.
class SongbookBuilder {
 public:
  SongbookBuilder();
  ~SongbookBuilder();
  SongbookBuilder(const SongbookBuilder&) = delete;
  SongbookBuilder& operator=(const SongbookBuilder&) = delete;

  // Makes room for about `rows` rows.
  void reserve(std::size_t rows);

  void add(std::string_view filename, std::optional<std::string_view> artist, std::optional<std::string_view> title);

  // The entries of every row added. The builder is empty afterwards.
  SongbookEntries finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The builder over `rows` added in order.
SongbookEntries build_songbook_entries(const std::vector<SongbookRow>& rows);

// The artist and title read from a file stem by the karaoke naming
// conventions, trimmed, before cleaning; nullopt when the stem yields none.
// The first rule that applies:
//   1. brand code, disc and track, " - ", an artist with a comma, " - ",
//      title (songbook_brand_prefix_comma);
//   2. the same with any artist (songbook_brand_prefix);
//   3. split at " - " into n trimmed parts:
//      n >= 3, first part has_brand_code_prefix: artist the second part,
//        title the later parts without a brand prefix (all of them when
//        none is left), joined by " - ";
//      n >= 3, last part is_brand_code: artist the first part, title the
//        parts between, joined;
//      n >= 2: artist the first part, title the later parts that are not
//        a brand code, joined; an empty title goes on to rule 4;
//   4. a stem that has_brand_code_prefix: the leading brand match
//      (brand_prefix_strip) removed, the rest split at " - "; with two parts
//      or more, artist the first and title the others joined.
struct ArtistAndTitle {
  std::string artist;
  std::string title;

  bool operator==(const ArtistAndTitle&) const = default;
};
std::optional<ArtistAndTitle> read_artist_and_title(std::string_view stem);

// The file name without its last extension ("a.b.cdg" → "a.b"); a name
// whose last dot is its first character is its own stem (".cdg").
std::string_view file_stem(std::string_view filename);

// Whether the upper-cased `text` begins with a karaoke brand code directly
// followed by an ASCII digit ("SC8125", "sfx12"; not "SC 8125").
bool has_brand_code_prefix(std::string_view text);

// Whether the trimmed, upper-cased `text` is a karaoke brand code.
bool is_brand_code(std::string_view text);

// `text` without its leading characters that are not letters or digits (of
// any script), then trimmed.
std::string_view strip_leading_symbols(std::string_view text);

}  // namespace velmaris::songbook
