#include "core/text/white_space.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmaris::text {
namespace {

TEST(WhiteSpaceTest, TrimsUnicodeWhiteSpaceButNeverInvalidBytes) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::string leading_trimmed;
  };
  const Case cases[] = {
      {" \t\r\n a b \n", "a b", "a b \n"},
      // NO-BREAK SPACE, IDEOGRAPHIC SPACE, EM SPACE, NEXT LINE.
      {"\xc2\xa0\xe3\x80\x80x\xe2\x80\x83\xc2\x85", "x", "x\xe2\x80\x83\xc2\x85"},
      // ZERO WIDTH SPACE and MONGOLIAN VOWEL SEPARATOR are not White_Space.
      {"\xe2\x80\x8bx\xe1\xa0\x8e", "\xe2\x80\x8bx\xe1\xa0\x8e", "\xe2\x80\x8bx\xe1\xa0\x8e"},
      // An invalid byte (a lone continuation byte) is kept.
      {" \x80 ", "\x80", "\x80 "},
      {"   ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim_white_space(c.text), c.trimmed);
    EXPECT_EQ(trim_leading_white_space(c.text), c.leading_trimmed);
  }
}

// The end is read backwards: the last character must be found whole, and a
// byte that only looks like the end of a space must stay.
TEST(WhiteSpaceTest, ReadsTheEndBackwardsCharacterByCharacter) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {"\r          1.50K 100%\r", "1.50K 100%"},
      // Ogham space, en quad, line and paragraph separators, narrow no-break
      // space, medium mathematical space.
      {"\u1680a\u2000\u2028\u2029\u202f\u205f", "a"},
      // Not White_Space: the byte order mark and the separators 1C..1F.
      {"x\ufeff", "x\ufeff"},
      {"\x1fx\x1c", "\x1fx\x1c"},
      {" \u3000 a \u3000 b ", "a \u3000 b"},
      {"\u00e9\u00a0", "\u00e9"},
      {"x \xc2", "x \xc2"},
      {"x\xa0", "x\xa0"},
      {"x\xe2\xc2\xa0", "x\xe2"},
      {"\xf0\x80\x80\x80 ", "\xf0\x80\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(trim_white_space(c.input), c.expected);
  }
}

TEST(WhiteSpaceTest, SplitsAndCollapsesAtUnicodeWhiteSpace) {
  struct Case {
    std::string input;
    std::vector<std::string_view> words;
    std::string collapsed;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"  \t ", {}, ""},
      {"one", {"one"}, "one"},
      {" a  b\u3000c\u00a0 ", {"a", "b", "c"}, "a b c"},
      {"x\ufeffy z", {"x\ufeffy", "z"}, "x\ufeffy z"},  // the byte order mark is no white space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(split_white_space(c.input), c.words);
    EXPECT_EQ(collapse_white_space(c.input), c.collapsed);
  }
}

}  // namespace
}  // namespace velmaris::text
