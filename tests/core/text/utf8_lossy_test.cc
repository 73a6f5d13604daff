/*
 * Tests utf8_lossy, which replaces invalid bytes with U+FFFD, and is_valid_utf8 against one table
 * of named cases. For each case three things must hold: the lossy text is exact; the input counts
 * as valid exactly when lossy conversion leaves it unchanged; and the lossy output is itself valid
 * UTF-8.
 */
#include "core/text/utf8_lossy.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaris::text {
namespace {

// The three-byte UTF-8 encoding of U+FFFD.
constexpr char kFffd[] = "\xEF\xBF\xBD";

// Concatenates count copies of kFffd, so fffd(3) is nine bytes and fffd(0) is empty.
std::string fffd(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kFffd;
  return text;
}

struct LossyCase {
  std::string name;
  std::string bytes;
  std::string text;
};

TEST(Utf8LossyTest, ReplacesEachMaximalInvalidSubpartOnce) {
  // A lead byte that can never begin a valid sequence (C0, C1, F5, FF) is one subpart on its own.
  // So is a lead whose second byte leaves the allowed range (E0 80, ED A0, F4 90). Each following
  // byte is then a lone continuation, so "\xF4\x90\x80\x80" gives four replacements. A good prefix
  // cut short, such as E2 82, gives one. In the Unicode example, F1 80 80, E1 80 and C2 are three
  // separate subparts.
  const LossyCase cases[] = {
      {"empty", "", ""},
      {"ascii", "Rock & Roll", "Rock & Roll"},
      {"embedded NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"limits U+7FF U+800 U+FFFF U+10000 U+10FFFF",
       "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"U+FFFD itself", kFffd, kFffd},
      {"lone continuation", "a\x80z", "a" + fffd(1) + "z"},
      {"two lone continuations", "\x80\xBF", fffd(2)},
      {"C0 overlong", "\xC0\xAF", fffd(2)},
      {"C1 overlong", "\xC1\xBF", fffd(2)},
      {"E0 overlong", "\xE0\x80\xAF", fffd(3)},
      {"F0 overlong", "\xF0\x8F\xBF\xBF", fffd(4)},
      {"surrogate", "\xED\xA0\x80", fffd(3)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd(4)},
      {"F5 lead", "\xF5\x80\x80\x80", fffd(4)},
      {"FF byte", "\xFF", fffd(1)},
      {"truncated three-byte at end", "x\xE2\x82", "x" + fffd(1)},
      {"truncated three-byte before ascii",
       "\xE2\x82"
       "A",
       fffd(1) + "A"},
      {"truncated four-byte at end", "\xF0\x9F\x98", fffd(1)},
      {"truncated four-byte before lead", "\xF0\x9F\xC3\xA9", fffd(1) + "\xC3\xA9"},
      {"lead before lead", "\xC3\xC3\xA9", fffd(1) + "\xC3\xA9"},
      // Long ASCII runs are checked a word at a time: a fault right after one,
      // or inside the last short run, is still found.
      {"fault after eight ASCII bytes", "abcdefgh\xFF", "abcdefgh" + fffd(1)},
      {"fault after a run and a character", "abcdefghij\xC3\xA9klmnopqrs\x80",
       "abcdefghij\xC3\xA9klmnopqrs" + fffd(1)},
      // The example of the Unicode standard (U+FFFD substitution of maximal
      // subparts): 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64.
      {"Unicode example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + fffd(3) + "b" + fffd(1) + "c" + fffd(2) + "d"},
  };
  for (const LossyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_lossy(c.bytes), c.text);
    // Every case whose expected text equals its input is valid, and every other case is not, so
    // this comparison gives the expected validity.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
    // Lossy output must always pass validation, even for inputs made only of faults.
    EXPECT_TRUE(is_valid_utf8(utf8_lossy(c.bytes)));
  }
}

}  // namespace
}  // namespace velmaris::text
