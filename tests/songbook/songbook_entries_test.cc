#include "songbook/songbook_entries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmaris::songbook {
namespace {

SongbookRow named(std::string filename) { return SongbookRow{std::move(filename), std::nullopt, std::nullopt}; }

SongbookRow stored(std::string filename, std::optional<std::string> artist, std::optional<std::string> title) {
  return SongbookRow{std::move(filename), std::move(artist), std::move(title)};
}

// The one entry a row gives, or nullopt when it gives none.
std::optional<SongbookEntry> entry_of(const SongbookRow& row) {
  const SongbookEntries built = build_songbook_entries({row});
  if (built.entries.empty()) return std::nullopt;
  EXPECT_EQ(built.entries.size(), 1u);
  return built.entries.front();
}

struct StemCase {
  std::string stem;
  std::optional<ArtistAndTitle> expected;
};

TEST(ReadArtistAndTitleTest, TakesTheFirstRuleThatApplies) {
  const StemCase cases[] = {
      // A brand code with disc and track, an artist with a comma.
      {"SC8125-05 - Singer, Lead - Song Title (Duet)", ArtistAndTitle{"Singer, Lead", "Song Title (Duet)"}},
      // The same without a comma; the dash may be an en or em dash, the code
      // any letter case, the digits of any script.
      {"SF123-04 - Adele - Hello", ArtistAndTitle{"Adele", "Hello"}},
      {"sf123 – Adele — Hello", ArtistAndTitle{"Adele", "Hello"}},
      {"SC ٨١٢٥ - Adele - Hello", ArtistAndTitle{"Adele", "Hello"}},
      // A comma only in the title is no comma artist.
      {"SC1 - Adele - Hello, Goodbye", ArtistAndTitle{"Adele", "Hello, Goodbye"}},
      // First part with a brand prefix the patterns do not take: artist the
      // second part, the title without later branded parts.
      {"SC1234A - Artist - Title", ArtistAndTitle{"Artist", "Title"}},
      {"SC1234A - Artist - Title - SF12B - Live", ArtistAndTitle{"Artist", "Title - Live"}},
      {"SC1234A - Artist - SF12B", ArtistAndTitle{"Artist", "SF12B"}},
      // A brand code as the last of three or more parts.
      {"Artist - Title - SC", ArtistAndTitle{"Artist", "Title"}},
      {"Artist - Part 1 - Part 2 - zoo", ArtistAndTitle{"Artist", "Part 1 - Part 2"}},
      // Artist and title; later brand codes dropped.
      {"Artist - Title", ArtistAndTitle{"Artist", "Title"}},
      {"Artist - Title - Extra", ArtistAndTitle{"Artist", "Title - Extra"}},
      {"Artist - SC - Title", ArtistAndTitle{"Artist", "Title"}},
      {"  Artist   -  Title  ", ArtistAndTitle{"Artist", "Title"}},
      // Two parts, the second a brand code: only a stem with a brand prefix
      // is read again without it.
      {"Artist - SC", std::nullopt},
      {"SF12 Adele - ZOO", ArtistAndTitle{"Adele", "ZOO"}},
      {"SC1234 - SC", std::nullopt},
      // One part.
      {"JustAName", std::nullopt},
      {"SC1234 Artist Title", std::nullopt},
      {"Artist-Title", std::nullopt},
  };
  for (const StemCase& c : cases) {
    SCOPED_TRACE(c.stem);
    EXPECT_EQ(read_artist_and_title(c.stem), c.expected);
  }
}

TEST(BrandCodeTest, PrefixNeedsADigitRightAfterTheCodeInTheUpperCasedText) {
  struct Case {
    std::string text;
    bool expected;
  };
  const Case cases[] = {
      {"SC1234", true},
      {"sc1234 - x", true},
      {"SFX12", true},  // not SF (an X follows) but SFX
      {"SC 1234", false},
      {"SC", false},
      {"SCX1", false},
      {"Artist1", false},
      // "ﬂ" (three bytes) upper-cases to "FL" (two): the digit is the fourth
      // byte of the upper-cased "FLX1", and an "X" in the original text.
      {"ﬂx1", true},
      {"ﬂx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(has_brand_code_prefix(c.text), c.expected);
  }
}

TEST(BrandCodeTest, WholeCodeAfterTrimmingInAnyCase) {
  EXPECT_TRUE(is_brand_code(" sc "));
  EXPECT_TRUE(is_brand_code("Cave"));
  EXPECT_FALSE(is_brand_code("SC1"));
  EXPECT_FALSE(is_brand_code("SCX"));
  EXPECT_FALSE(is_brand_code(""));
}

TEST(StripLeadingSymbolsTest, KeepsLettersAndDigitsOfAnyScript) {
  const std::pair<std::string, std::string> cases[] = {
      {"...Hello", "Hello"},
      {"¡Hola! ", "Hola!"},
      {"٣ Doors", "٣ Doors"},
      {"  -  x  ", "x"},
      {"---", ""},
      {"(Ömer)", "Ömer)"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(strip_leading_symbols(input), expected);
  }
}

TEST(FileStemTest, DropsOnlyTheLastExtension) {
  EXPECT_EQ(file_stem("Artist - Title.cdg"), "Artist - Title");
  EXPECT_EQ(file_stem("Mr. Big - To Be With You.mp3"), "Mr. Big - To Be With You");
  EXPECT_EQ(file_stem(".cdg"), ".cdg");
  EXPECT_EQ(file_stem("no extension"), "no extension");
}

struct RowCase {
  std::string label;
  SongbookRow row;
  std::optional<SongbookEntry> expected;
};

TEST(BuildSongbookEntriesTest, ReadsCleansAndCasesEachRow) {
  const RowCase cases[] = {
      {"stored texts win over the name", stored("SC1 - Other - Thing.cdg", "adele", "hello"),
       SongbookEntry{"Adele", "Hello"}},
      {"a stored empty title reads the name", stored("Artist - Title.cdg", "Someone", ""),
       SongbookEntry{"Artist", "Title"}},
      {"a stored artist alone reads the name", stored("Artist - Title.cdg", "Someone", std::nullopt),
       SongbookEntry{"Artist", "Title"}},
      {"AppleDouble files are skipped", stored("._Artist - Title.cdg", "Artist", "Title"), std::nullopt},
      {"brand, comma artist, genre tag", named("SC8125-05 - Singer, Lead - Song Title (Duet).cdg"),
       SongbookEntry{"Lead Singer", "Song Title"}},
      {"genre tags in any case, anywhere", named("Artist - Silent Night (christmas) (Kids) Live.cdg"),
       SongbookEntry{"Artist", "Silent Night Live"}},
      {"an unknown parenthesis stays", named("Artist - Song (Live).cdg"), SongbookEntry{"Artist", "Song (live)"}},
      {"underscores and runs of spaces", named("the_artist   name - song__title.zip"),
       SongbookEntry{"The Artist Name", "Song Title"}},
      {"leading symbols of both texts", stored("x.cdg", "...!Artist", "¿Qué Pasa?"),
       SongbookEntry{"Artist", "Qué Pasa?"}},
      {"one part without a brand", named("JustAName.cdg"), std::nullopt},
      {"a title word of a small kind", named("the band - the end of the world.cdg"),
       SongbookEntry{"The Band", "The End of the World"}},
      {"three capitals stay as an abbreviation", named("THE BAND - THE END OF THE WORLD.cdg"),
       SongbookEntry{"THE Band", "THE END of the World"}},
      // The comma swap: the part after the comma in bytes and in words.
      {"swap at 24 bytes", stored("x.cdg", "Smith, Abcdefghijklmnopqrstuvwx", "Song"),
       SongbookEntry{"Abcdefghijklmnopqrstuvwx Smith", "Song"}},
      {"no swap at 25 bytes", stored("x.cdg", "Smith, Abcdefghijklmnopqrstuvwxy", "Song"),
       SongbookEntry{"Smith, Abcdefghijklmnopqrstuvwxy", "Song"}},
      {"swap at 24 bytes of 12 letters", stored("x.cdg", "Smith, éééééééééééé", "Song"),
       SongbookEntry{"Éééééééééééé Smith", "Song"}},
      {"no swap at 26 bytes of 13 letters", stored("x.cdg", "Smith, ééééééééééééé", "Song"),
       SongbookEntry{"Smith, Ééééééééééééé", "Song"}},
      {"swap at three words", stored("x.cdg", "Smith, Ann Bea Cy", "Song"), SongbookEntry{"Ann Bea Cy Smith", "Song"}},
      {"no swap at four words", stored("x.cdg", "Smith, Ann Bea Cy Di", "Song"),
       SongbookEntry{"Smith, Ann Bea Cy Di", "Song"}},
      {"no swap with nothing after the comma", stored("x.cdg", "Singer,", "Song"), SongbookEntry{"Singer,", "Song"}},
      {"symbols the swap brings to the front go", stored("x.cdg", "Smith, -John", "Song"),
       SongbookEntry{"John Smith", "Song"}},
      // Track numbers and digits.
      {"an artist that is a track number", stored("x.cdg", "01", "Song"), std::nullopt},
      {"an artist of numbers", stored("x.cdg", "01 02", "Song"), std::nullopt},
      {"a track number before a name", stored("x.cdg", "01 adele", "Song"), SongbookEntry{"Adele", "Song"}},
      {"a number at the start of a name goes too", stored("x.cdg", "2Pac", "Changes"), SongbookEntry{"Pac", "Changes"}},
      {"a short name ending in a number", stored("x.cdg", "01 Track 2", "Song"), std::nullopt},
      {"a longer name ending in a number", stored("x.cdg", "01 the band of 4", "Song"),
       SongbookEntry{"The Band of 4", "Song"}},
      {"a digit of another script stays", stored("x.cdg", "٣ Doors", "Song"), SongbookEntry{"٣ Doors", "Song"}},
      {"after a track number too", stored("x.cdg", "01 ٣", "Song"), SongbookEntry{"٣", "Song"}},
      {"a title of symbols only", stored("x.cdg", "Artist", "!!!"), std::nullopt},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(entry_of(c.row), c.expected);
  }
}

TEST(BuildSongbookEntriesTest, KeepsTheFirstOfEachSongAndCountsTheRepeats) {
  const SongbookEntries built = build_songbook_entries({
      named("BTS - Dynamite.cdg"), named("Queen - Bohemian Rhapsody.cdg"),
      named("bts - DYNAMITE (Pop).mp3"),         // same song: letter case and a tag
      named("Queen - Bohemian Rhapsody.zip"),    // same song, another file
      named("Queen - Under Pressure.cdg"),       // another song of the artist
      named("._Queen - Bohemian Rhapsody.cdg"),  // skipped: counts nowhere
      named("NoDash.cdg"),                       // skipped: counts nowhere
      stored("x.cdg", "01", "Song"),             // dropped before the check: counts nowhere
  });
  EXPECT_EQ(built.entries, (std::vector<SongbookEntry>{
                               {"BTS", "Dynamite"},
                               {"Queen", "Bohemian Rhapsody"},
                               {"Queen", "Under Pressure"},
                           }));
  EXPECT_EQ(built.duplicates_removed, 2u);
}

TEST(BuildSongbookEntriesTest, RowsInAnyOrderGiveTheEntriesOfFileNameOrder) {
  // Three spellings of one song: the row whose file name comes first gives
  // the entry, whichever order the rows arrive in.
  const std::vector<SongbookRow> by_name = {
      stored("a.cdg", "abc", "one"),  // "Abc": the first name
      stored("b.cdg", "ABC", "ONE"),  // "ABC" keeps its capitals
      stored("c.cdg", "!abc", "One"),
      stored("d.cdg", "Abc", "Two"),
  };
  const std::vector<std::vector<std::size_t>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 0, 3, 2}, {2, 3, 0, 1}};
  for (const std::vector<std::size_t>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    std::vector<SongbookRow> rows;
    for (std::size_t place : order) rows.push_back(by_name[place]);
    const SongbookEntries built = build_songbook_entries(rows);
    EXPECT_EQ(built.entries, (std::vector<SongbookEntry>{{"Abc", "One"}, {"Abc", "Two"}}));
    EXPECT_EQ(built.duplicates_removed, 2u);
  }
}

TEST(BuildSongbookEntriesTest, SortsByLowerCasedArtistThenTitleByteForByte) {
  const SongbookEntries built = build_songbook_entries({
      stored("1.cdg", "Ömer", "Song"),
      stored("2.cdg", "zed", "Beta"),
      stored("3.cdg", "ZED", "alpha"),
      stored("4.cdg", "Émile", "Song"),
      stored("5.cdg", "adele", "Song"),
      stored("6.cdg", "٣ Doors", "Song"),
      stored("7.cdg", "Zed", "Alpha Two"),
  });
  // "é" (C3 A9) sorts before "ö" (C3 B6), both after ASCII; "ZED" keeps its
  // capitals but sorts with "zed".
  EXPECT_EQ(built.entries, (std::vector<SongbookEntry>{
                               {"Adele", "Song"},
                               {"ZED", "Alpha"},
                               {"Zed", "Alpha Two"},
                               {"Zed", "Beta"},
                               {"Émile", "Song"},
                               {"Ömer", "Song"},
                               {"٣ Doors", "Song"},
                           }));
  EXPECT_EQ(built.duplicates_removed, 0u);
}

}  // namespace
}  // namespace velmaris::songbook
