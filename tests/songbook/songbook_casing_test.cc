/*
 * Checks the songbook casing helpers against tables of input and expected output: one word, a name
 * split at an apostrophe, and whole artist and song title strings. Each table runs in a loop, and
 * SCOPED_TRACE names the input so a failing row is easy to find. Lengths in these rules are
 * counted in bytes, not characters, and several rows pin exactly where that limit falls for
 * multi-byte letters.
 */
#include "songbook/songbook_casing.h"

#include <gtest/gtest.h>

#include <string>

namespace velmaris::songbook {
namespace {

// One row of a casing table: the text passed in and the exact text expected back.
struct CaseCase {
  std::string input;
  std::string expected;
};

// A word of up to three bytes that is already all capitals is kept as it is. The limit counts
// bytes, so "ÉU" (three bytes) stays, while "ÉUA" (four) is cased. Any other word has its first
// character fully upper-cased and the rest lower-cased.
TEST(CapitalizeWordTest, KeepsShortCapitalsAndCapitalisesEverythingElse) {
  const CaseCase cases[] = {
      {"", ""},         {"DJ", "DJ"},         {"ABC", "ABC"},   {"R&B", "R&B"},
      {"2PM", "2PM"},   {"123", "123"},       {"ABCD", "Abcd"},  // four bytes: no longer an abbreviation
      {"abc", "Abc"},   {"aBC", "Abc"},       {"ÉU", "ÉU"},      // three bytes, two characters
      {"ÉUA", "Éua"},                                            // four bytes, three characters
      {"élan", "Élan"}, {"ß", "SS"},                             // full upper-casing of the first character
      {"ßig", "SSig"},  {"ΣΟΦΟΣ", "Σοφος"},                      // the rest lower-cased with the final sigma
      {"1234", "1234"}, {"(live)", "(live)"},                    // the first character has no capital
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(capitalize_word(c.input), c.expected);
  }
}

// Only the first apostrophe splits the text, and each side is capitalised separately. That is why
// "rock'n'roll" becomes "Rock'N'roll" and the second apostrophe has no effect.
TEST(CapitalizeNameTest, CasesBothSidesOfTheFirstApostrophe) {
  const CaseCase cases[] = {
      {"o'brien", "O'Brien"}, {"D'ANGELO", "D'Angelo"}, {"rock'n'roll", "Rock'N'roll"},
      {"'til", "'Til"},       {"don't", "Don'T"},       {"mcdonald", "Mcdonald"},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(capitalize_name(c.input), c.expected);
  }
}

// Each word goes through the artist rules: known abbreviations, small joining words, feat. and
// vs., hyphens, apostrophes, suffixes such as Jr. and Roman numerals. Runs of spaces are collapsed
// and the ends trimmed.
TEST(TitleCaseArtistTest, AppliesTheFirstRuleThatFitsEachWord) {
  const CaseCase cases[] = {
      {"dj shadow", "DJ Shadow"},
      {"grandmaster flash and the furious five mc", "Grandmaster Flash and the Furious Five MC"},
      {"the beatles", "The Beatles"},  // a small word is capitalised first
      {"jay-z feat. beyonce", "Jay-Z feat. Beyonce"},
      {"feat. someone", "Feat. Someone"},
      {"brooks VS. dunn", "Brooks vs. Dunn"},
      {"a-ha", "A-Ha"},
      {"-hyphen first", "-hyphen First"},  // a leading hyphen is not a join
      {"sinead o'connor", "Sinead O'Connor"},
      {"guns n' roses", "Guns N' Roses"},
      {"lil' kim", "Lil' Kim"},
      {"o' jays", "O' Jays"},
      {"harry connick jr", "Harry Connick Jr."},
      {"sammy davis SR.", "Sammy Davis Sr."},
      {"king henry iii", "King Henry III"},
      {"r&b allstars", "R&B Allstars"},
      {"BTS", "BTS"},
      {"QUEEN", "Queen"},
      {"ac/dc", "AC/DC"},
      {"Abba", "ABBA"},
      {"inxs", "INXS"},
      {"R.E.M.", "R.E.M."},
      {"ub40", "UB40"},
      {"  spaced   out  ", "Spaced Out"},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(title_case_artist(c.input), c.expected);
  }
}

// Small words are lower-cased unless they come first, even when they are written in capitals.
// Other short all-capital words keep their capitals.
TEST(TitleCaseTitleTest, KeepsSmallWordsLowerExceptFirst) {
  const CaseCase cases[] = {
      {"the sound of the silence", "The Sound of the Silence"},
      {"of mice AND men", "Of Mice and Men"},
      {"OF MICE AND MEN", "OF Mice and MEN"},  // short capitals stay, but a small word goes lower
      {"it is what it is", "It is What it is"},
      {"stand BY me", "Stand by Me"},
      {"don't stop believin'", "Don'T Stop Believin'"},
      {"YMCA", "Ymca"},
      {"  i   will  survive ", "I Will Survive"},
      {"über alles", "Über Alles"},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(title_case_title(c.input), c.expected);
  }
}

}  // namespace
}  // namespace velmaris::songbook
