#include "scanner/parser/filename_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/parser/filename_patterns.h"
#include "scanner/parser/karaoke_brand_codes.h"

namespace velmaris::scanner {
namespace {

using Field = std::optional<std::string>;

struct ParseCase {
  std::string stem;
  Field artist;
  Field title;
  Field brand;
};

Field to_field(std::optional<std::string_view> value) { return value ? Field(std::string(*value)) : std::nullopt; }

TEST(ParseFileNameTest, Cases) {
  const std::vector<ParseCase> cases = {
      // The brand prefix pattern.
      {"SC8125-05 The Rivals - Open Road", "The Rivals", "Open Road", "SC"},
      {"ZZZ1234 The Rivals \u2013 Open Road", "The Rivals", "Open Road", std::nullopt},  // ZZZ is no code
      {"SF045_12 Band - Song", "Band", "Song", "SF"},
      {"PHM1203-07 'The Rivals' - \"Open Road\"", "The Rivals", "Open Road", "PHM"},
      {"SC8125-05 - The Rivals - Open Road", "The Rivals", "Open Road", "SC"},  // leading separator dropped
      {"SC8125-05 \u2014 'The Rivals' \u2014 Open Road", "The Rivals", "Open Road", "SC"},
      {"SC8125 Band - Song.mp3", "Band", "Song", "SC"},
      {"ABCDEF123 Band - Song", "Band", "Song", std::nullopt},  // no prefix fallback after this pattern
      // The parenthetical pattern.
      {"The Rivals - Open Road (Karaoke Version)", "The Rivals", "Open Road", std::nullopt},
      {"SCARLET - Open Road (instrumental)", "SCARLET", "Open Road", std::nullopt},
      {"Band-Song(Backing Track)", "Band", "Song", std::nullopt},
      // The dash-separated pattern.
      {"The Rivals - Open Road", "The Rivals", "Open Road", std::nullopt},
      {"SCARLET SKY - Night Drive", "SCARLET SKY", "Night Drive", "SC"},
      {"A - B - C", "A", "B - C", std::nullopt},
      {"Band - Song.mp3", "Band", "Song", std::nullopt},
      {"SC123-4 - Band - Song", "Band", "Song", "SC"},
      {"sc1234 band - song", "sc1234 band", "song", "SC"},
      {"\"\" - Song", "", "Song", std::nullopt},              // a quoted empty artist is present and empty
      {"'Band ' - ' Song'", "Band ", " Song", std::nullopt},  // white space inside the quotes stays
      // No pattern.
      {"Open Road", std::nullopt, std::nullopt, std::nullopt},
      {"SFX Intro", std::nullopt, std::nullopt, "SF"},  // SF comes before SFX in the table
      {"", std::nullopt, std::nullopt, std::nullopt},
      // Unicode digits and spaces.
      {"SC\u0668\u0661\u0662\u0665-05 Band - Song", "Band", "Song", "SC"},  // Arabic-Indic digits are \d
      {"The Rivals\u00a0-\u2003Open Road", "The Rivals", "Open Road", std::nullopt},
      {"The Rivals\u3000\u2014\u3000Open Road\u3000", "The Rivals", "Open Road", std::nullopt},
      // U+180E is not white space: it stays in the groups and in the result.
      {"Band\u180e-\u180eSong", "Band\u180e", "\u180eSong", std::nullopt},
      // A combining mark is a word character of an extension-like ending.
      {"Band - Song.e\u0301x", "Band", "Song", std::nullopt},
      // A line feed: `.` does not match it and `$` is only the very end.
      {"Band - Song\n", std::nullopt, std::nullopt, std::nullopt},
      {"SC1234 Band - Song\n", std::nullopt, std::nullopt, "SC"},
      {"Band -\nSong", "Band", "Song", std::nullopt},
      {"Band\rX - Song", "Band\rX", "Song", std::nullopt},  // `.` takes a carriage return
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.stem);
    const ParsedFileName parsed = parse_file_name(c.stem);
    EXPECT_EQ(to_field(parsed.artist), c.artist);
    EXPECT_EQ(to_field(parsed.title), c.title);
    EXPECT_EQ(to_field(parsed.brand), c.brand);
  }
}

TEST(ParseFileNameTest, PatternsCompileOnceAndAreShared) {
  EXPECT_EQ(&pattern_brand_prefix(), &pattern_brand_prefix());
  EXPECT_EQ(pattern_brand_prefix().capture_count(), 5u);
  EXPECT_EQ(pattern_parenthetical().capture_count(), 2u);
  EXPECT_EQ(pattern_dash_sep().capture_count(), 2u);
}

TEST(BrandFromPrefixTest, Cases) {
  const std::vector<std::pair<std::string, Field>> cases = {
      {"SCARLET", "SC"},    {"sfx", "SF"},          // table order: SF before SFX
      {"tmp", "TM"},                                // TM before TMP
      {"stark", "STAR"},    {"\u00dfbest", "SSB"},  // ß upper-cases to SS
      {"\ufb06ar", "STAR"},                         // the ligature ﬆ upper-cases to ST
      {"cave", "CAVE"},     {"Open", std::nullopt}, {"S", std::nullopt}, {"", std::nullopt}, {"\xff", std::nullopt},
  };
  for (const auto& [stem, brand] : cases) {
    SCOPED_TRACE(stem);
    EXPECT_EQ(to_field(brand_from_prefix(stem)), brand);
  }
}

TEST(KaraokeBrandCodesTest, TableHoldsNinetyDistinctCodesInOrder) {
  EXPECT_EQ(kKaraokeBrandCodes.front(), "SC");
  EXPECT_EQ(kKaraokeBrandCodes[2], "SF");
  EXPECT_EQ(kKaraokeBrandCodes.back(), "WLD");
  for (std::size_t i = 0; i < kKaraokeBrandCodes.size(); ++i) {
    const std::string_view code = kKaraokeBrandCodes[i];
    EXPECT_TRUE(code.size() >= 2 && code.size() <= 4) << code;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(kKaraokeBrandCodes[j], code);
  }
  EXPECT_TRUE(is_karaoke_brand_code("PHM"));
  EXPECT_FALSE(is_karaoke_brand_code("phm"));
}

TEST(TrimQuotesTest, Cases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  'The Rivals'  ", "The Rivals"}, {"\"'\"Mixed'\"", "Mixed"}, {"\"\"", ""},     {"'", ""},
      {"' spaced '", " spaced "},         {"\u2003\"x\"\u00a0", "x"}, {"It's", "It's"}, {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(trim_quotes(input), expected);
  }
}

}  // namespace
}  // namespace velmaris::scanner
