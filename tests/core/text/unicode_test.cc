#include "core/text/unicode.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <unicode/uloc.h>

namespace velmaris::text {
namespace {

struct MappingCase {
  std::string input;
  std::string expected;
};

TEST(UnicodeTest, LowerCaseIsFullMappingOfTheRootLocale) {
  const MappingCase cases[] = {
      {"", ""},
      {"Rock & Roll 1984", "rock & roll 1984"},
      {"ΟΔΟΣ", "οδος"},                  // Σ ending a word → final ς
      {"ΟΔΟΣ ΣΟΦΟΣ", "οδος σοφος"},      // Σ inside a word → σ
      {"İstanbul", "i\xCC\x87stanbul"},  // U+0130 → i + combining dot above
      {"IRMAK", "irmak"},                // not Turkish: I → i
      {"ÉCOLE", "école"},
      {std::string("A\xFF") + "B", std::string("a\xEF\xBF\xBD") + "b"},  // invalid byte as U+FFFD
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(to_lower(c.input), c.expected);
  }
}

TEST(UnicodeTest, UpperCaseIsFullMappingOfTheRootLocale) {
  const MappingCase cases[] = {
      {"", ""},
      {"straße", "STRASSE"},
      {"ﬁnal", "FINAL"},                         // U+FB01 ligature
      {"ŉ", "ʼN"},                               // U+0149 grows from two bytes to three
      {"\xCE\x90", "\xCE\x99\xCC\x88\xCC\x81"},  // U+0390 → U+0399 U+0308 U+0301
      {"istanbul", "ISTANBUL"},
      {"o\xC3", "O\xEF\xBF\xBD"},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(to_upper(c.input), c.expected);
  }
}

TEST(UnicodeTest, CaseFoldingMakesCaseVariantsEqual) {
  const MappingCase cases[] = {
      {"Straße", "strasse"},   // one letter folds to two
      {"STRASSE", "strasse"},  // and so meets its capitals
      {"ΟΔΟΣ", "οδοσ"},        // no final sigma: both sigmas fold to σ
      {"İ", "i\xCC\x87"},      // the default folding, not the Turkic one
      {"ﬁ", "fi"},             // a ligature folds to its letters
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(fold_case(c.input), c.expected);
  }
}

TEST(UnicodeTest, CaseMappingGrowsPastItsFirstBuffer) {
  // Each U+0390 (two bytes) becomes six bytes: three times the input, more
  // than the first buffer holds.
  std::string input;
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    input += "\xCE\x90";
    expected += "\xCE\x99\xCC\x88\xCC\x81";
  }
  EXPECT_EQ(to_upper(input), expected);
}

TEST(UnicodeTest, CaseMappingIgnoresIcuDefaultLocale) {
  const std::string saved = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  const std::string lower = to_lower("I");
  const std::string upper = to_upper("i");
  uloc_setDefault(saved.c_str(), &status);
  EXPECT_EQ(lower, "i");
  EXPECT_EQ(upper, "I");
}

TEST(UnicodeTest, NormalisesToNfcAndNfd) {
  struct Case {
    std::string input;
    std::string nfc;
    std::string nfd;
  };
  const Case cases[] = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {"e\xCC\x81", "\xC3\xA9", "e\xCC\x81"},  // e + U+0301 ↔ é
      {"\xC3\xA9", "\xC3\xA9", "e\xCC\x81"},
      {"\xE2\x84\xAB", "\xC3\x85", "A\xCC\x8A"},     // U+212B ANGSTROM SIGN
      {"a\xCC\x81\xCC\xA3", "\xE1\xBA\xA1\xCC\x81",  // marks reordered: U+1EA1 U+0301
       "a\xCC\xA3\xCC\x81"},
      {"\xED\x95\x9C", "\xED\x95\x9C",  // Hangul 한 ↔ its three jamo
       "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"},
      {"e\xFF\xCC\x81", "e\xEF\xBF\xBD\xCC\x81", "e\xEF\xBF\xBD\xCC\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(to_nfc(c.input), c.nfc);
    EXPECT_EQ(to_nfd(c.input), c.nfd);
  }
}

TEST(UnicodeTest, CodePointProperties) {
  struct Case {
    char32_t code_point;
    bool white_space;
    bool alphabetic;
    bool numeric;
  };
  const Case cases[] = {
      {U' ', true, false, false},
      {U'\t', true, false, false},
      {U'\n', true, false, false},
      {U'\u0085', true, false, false},   // NEXT LINE
      {U'\u00A0', true, false, false},   // NO-BREAK SPACE
      {U'\u2028', true, false, false},   // LINE SEPARATOR
      {U'\u3000', true, false, false},   // IDEOGRAPHIC SPACE
      {U'\u180E', false, false, false},  // MONGOLIAN VOWEL SEPARATOR: no longer a space
      {U'\u200B', false, false, false},  // ZERO WIDTH SPACE
      {U'a', false, true, false},
      {U'\u00E9', false, true, false},
      {U'\u4E00', false, true, false},   // CJK 一: a letter, not a number
      {U'\u0301', false, false, false},  // combining acute: a mark, not alphabetic
      {U'\u0345', false, true, false},   // combining ypogegrammeni: Other_Alphabetic
      {U'_', false, false, false},
      {U'5', false, false, true},
      {U'\u0665', false, false, true},  // ARABIC-INDIC DIGIT FIVE (Nd)
      {U'\u2167', false, true, true},   // ROMAN NUMERAL EIGHT (Nl, also Alphabetic)
      {U'\u00BD', false, false, true},  // VULGAR FRACTION ONE HALF (No)
      {U'\u00B2', false, false, true},  // SUPERSCRIPT TWO (No)
      {char32_t{0xD800}, false, false, false},
      {char32_t{0x110000}, false, false, false},
      {char32_t{0xFFFFFFFF}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.code_point));
    EXPECT_EQ(is_white_space(c.code_point), c.white_space);
    EXPECT_EQ(is_alphabetic(c.code_point), c.alphabetic);
    EXPECT_EQ(is_numeric(c.code_point), c.numeric);
    EXPECT_EQ(is_alphanumeric(c.code_point), c.alphabetic || c.numeric);
  }
}

TEST(UnicodeTest, AsciiMapsOnlyItsLetters) {
  const std::string every_ascii = [] {
    std::string all;
    for (int byte = 0; byte < 0x80; ++byte) all.push_back(static_cast<char>(byte));
    return all;
  }();
  std::string lower = every_ascii;
  std::string upper = every_ascii;
  for (int letter = 0; letter < 26; ++letter) {
    lower['A' + letter] = static_cast<char>('a' + letter);
    upper['a' + letter] = static_cast<char>('A' + letter);
  }
  EXPECT_EQ(to_lower(every_ascii), lower);
  EXPECT_EQ(to_upper(every_ascii), upper);
}

TEST(UnicodeTest, UppercaseProperty) {
  const std::pair<char32_t, bool> cases[] = {
      {U'A', true},       {U'a', false}, {U'\u00C9', true},  // É
      {U'\u00DF', false},                                    // ß
      {U'\u01C5', false},                                    // ǅ, a title-case letter
      {U'\u2167', true},                                     // ROMAN NUMERAL EIGHT (Other_Uppercase)
      {U'1', false},      {U'&', false}, {char32_t{0x110000}, false},
  };
  for (const auto& [code_point, upper] : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(code_point));
    EXPECT_EQ(is_uppercase(code_point), upper);
  }
}

}  // namespace
}  // namespace velmaris::text
