/*
 * Pins down the built-in gig song lists. The checks cover their number and order, each list's
 * keyword, name and size, and how many of its songs fall in each category. Every title, artist and
 * category must be non-empty, valid UTF-8, on one line and without white space at either end. No
 * title may appear twice in a list once case is folded. select_song_list must choose a list only
 * when its keyword matches byte for byte, and fall back to the karaoke list for anything else.
 */
#include "gigs/song_lists.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::gigs {
namespace {

// Expected shape of one built-in list. The map counts songs per category, so the counts in one
// entry add up to its size.
struct ExpectedList {
  std::string keyword;
  std::string name;
  std::size_t size;
  std::map<std::string, std::size_t> categories;
};

// Built once on first use. The entries must follow the order of built_in_song_lists, and the
// karaoke list, with an empty keyword, comes last.
const std::vector<ExpectedList>& expected_lists() {
  static const std::vector<ExpectedList> lists = {
      {"kids",
       "Top 30 Kids/Family",
       30,
       {{"Disney", 10}, {"Classic", 10}, {"Pop", 4}, {"Dance", 4}, {"Kids", 1}, {"Party", 1}}},
      {"linedance",
       "Top 30 Line Dance",
       30,
       {{"Essential", 10}, {"90s", 6}, {"Country", 5}, {"Classic", 3}, {"Hip Hop", 3}, {"Modern", 2}, {"Kids", 1}}},
      {"rock",
       "Top 50 Classic Rock",
       50,
       {{"Classic", 36},
        {"Alternative", 4},
        {"Metal", 3},
        {"Modern", 3},
        {"Southern Rock", 2},
        {"Grunge", 1},
        {"Punk", 1}}},
      {"hiphop",
       "Top 50 Hip-Hop/R&B",
       50,
       {{"2010s", 25}, {"2000s", 9}, {"90s", 8}, {"2020s", 6}, {"80s", 1}, {"Classic", 1}}},
      {"country",
       "Top 50 Country",
       50,
       {{"Classic", 18}, {"Modern", 18}, {"Party", 6}, {"90s", 4}, {"Power", 2}, {"Line Dance", 1}, {"Sing-Along", 1}}},
      {"bar",
       "Top 50 Bar/Club Night",
       50,
       {{"Hip Hop", 17},
        {"Pop", 12},
        {"EDM", 8},
        {"Rock", 4},
        {"R&B", 4},
        {"Indie Rock", 1},
        {"Classic Rock", 1},
        {"Country/Hip Hop", 1},
        {"Pop/R&B", 1},
        {"Country", 1}}},
      {"corporate",
       "Top 50 Corporate/Cocktail",
       50,
       {{"Cocktail", 11},
        {"Modern", 10},
        {"Upbeat", 5},
        {"Jazz", 5},
        {"Feel Good", 4},
        {"Classic", 3},
        {"Pop", 3},
        {"Soul", 2},
        {"Indie", 2},
        {"Rock", 2},
        {"Classic Rock", 1},
        {"Latin", 1},
        {"Chill", 1}}},
      {"wedding",
       "Top 100 Wedding Songs",
       86,
       {{"Reception", 26},
        {"Country Wedding", 20},
        {"First Dance", 15},
        {"Father-Daughter", 7},
        {"Mother-Son", 5},
        {"Line Dance", 5},
        {"Last Dance", 5},
        {"Garter Toss", 2},
        {"Bouquet Toss", 1}}},
      {"",
       "Top 100 Karaoke Songs",
       100,
       {{"Pop", 52},
        {"Country", 10},
        {"Classic", 8},
        {"R&B", 8},
        {"Rock", 6},
        {"Hip Hop", 5},
        {"Soul", 3},
        {"Classic Rock", 2},
        {"Disco", 1},
        {"Musical", 1},
        {"Power Ballad", 1},
        {"Party", 1},
        {"Country/Hip Hop", 1},
        {"Latin", 1}}},
  };
  return lists;
}

// Line breaks of every kind, and white space at either end.
bool has_line_break(std::string_view text) {
  // Decoding first lets the check see line breaks beyond ASCII: next line (U+0085), line separator
  // (U+2028) and paragraph separator (U+2029).
  for (const char32_t c : text::decode_utf8(text)) {
    if (c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029') {
      return true;
    }
  }
  return false;
}

// Requires non-empty text, since front() and back() are read without a check; the caller asserts
// the field is non-empty before calling this.
bool has_outer_white_space(std::string_view text) {
  const std::u32string code_points = text::decode_utf8(text);
  return text::is_white_space(code_points.front()) || text::is_white_space(code_points.back());
}

TEST(SongListsTest, NineListsWithTheirSizesAndCategoryCounts) {
  const std::span<const SongList> lists = built_in_song_lists();
  ASSERT_EQ(lists.size(), expected_lists().size());
  for (std::size_t at = 0; at < lists.size(); ++at) {
    const SongList& list = lists[at];
    const ExpectedList& expected = expected_lists()[at];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(list.keyword, expected.keyword);
    EXPECT_EQ(list.name, expected.name);
    EXPECT_EQ(list.songs.size(), expected.size);
    std::map<std::string, std::size_t> categories;
    for (const SongEntry& song : list.songs) ++categories[std::string(song.category)];
    // Comparing whole maps fails on a missing category, an extra category or a wrong count.
    EXPECT_EQ(categories, expected.categories);
  }
}

TEST(SongListsTest, EveryFieldIsFilledOnOneLineWithoutOuterWhiteSpace) {
  for (const SongList& list : built_in_song_lists()) {
    for (const SongEntry& song : list.songs) {
      // The title, artist and category of each song are all held to the same rules.
      for (const std::string_view field : {song.title, song.artist, song.category}) {
        SCOPED_TRACE(std::string(list.name) + ": " + std::string(song.title) + " / " + std::string(field));
        ASSERT_FALSE(field.empty());
        EXPECT_FALSE(has_line_break(field));
        EXPECT_FALSE(has_outer_white_space(field));
        EXPECT_TRUE(text::is_valid_utf8(field));
      }
    }
  }
}

TEST(SongListsTest, NoTitleTwiceInOneListIgnoringCase) {
  for (const SongList& list : built_in_song_lists()) {
    std::set<std::string> titles;
    for (const SongEntry& song : list.songs) {
      SCOPED_TRACE(std::string(list.name) + ": " + std::string(song.title));
      // insert reports false when the folded title is already in the set, for example when a list
      // has both "Roar" and "ROAR".
      EXPECT_TRUE(titles.insert(text::fold_case(song.title)).second);
    }
  }
}

TEST(SongListsTest, KeywordsSelectByteForByteAndAnythingElseIsKaraoke) {
  struct Case {
    std::string list_type;
    std::string_view name;
  };
  // "karaoke" is not a keyword either: the karaoke list's keyword is empty, so this case falls
  // back like the others. The last case is five bytes, "kids" followed by a NUL, so it is not
  // equal to "kids".
  const Case cases[] = {
      {"kids", "Top 30 Kids/Family"},
      {"linedance", "Top 30 Line Dance"},
      {"rock", "Top 50 Classic Rock"},
      {"hiphop", "Top 50 Hip-Hop/R&B"},
      {"country", "Top 50 Country"},
      {"bar", "Top 50 Bar/Club Night"},
      {"corporate", "Top 50 Corporate/Cocktail"},
      {"wedding", "Top 100 Wedding Songs"},
      {"karaoke", "Top 100 Karaoke Songs"},
      {"Kids", "Top 100 Karaoke Songs"},
      {" kids", "Top 100 Karaoke Songs"},
      {"kids ", "Top 100 Karaoke Songs"},
      {"line dance", "Top 100 Karaoke Songs"},
      {"", "Top 100 Karaoke Songs"},
      {std::string("kids\0", 5), "Top 100 Karaoke Songs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list_type);
    EXPECT_EQ(select_song_list(c.list_type).name, c.name);
  }
}

}  // namespace
}  // namespace velmaris::gigs
