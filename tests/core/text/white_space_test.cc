#include "core/text/white_space.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmaris::text {
namespace {

TEST(WhiteSpaceTest, TrimsWhiteSpaceOfEveryScriptAtBothEndsOnly) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"a.mp3", "a.mp3"},
      {"  a b  ", "a b"},
      {"\r          1.50K 100%\r", "1.50K 100%"},
      // NEL, no-break space, ogham space, en quad, line and paragraph
      // separators, narrow no-break space, ideographic space.
      {"\u0085\u00a0\u1680a\u2000\u2028\u2029", "a"},
      {"\u202f\u205f\u3000Karaoke/b.mp3\u3000", "Karaoke/b.mp3"},
      // Not white space: zero-width space, byte order mark, the separators 1C..1F.
      {"\u200bx\ufeff", "\u200bx\ufeff"},
      {"\x1fx\x1c", "\x1fx\x1c"},
      // White space inside stays; a character ending in a byte like a space's does not trim.
      {" \u3000 a \u3000 b ", "a \u3000 b"},
      {"\u00e9\u00a0", "\u00e9"},
      // Bytes that are not UTF-8 count as characters that are not white space.
      {" \xff ", "\xff"},
      {"\xa0 x", "\xa0 x"},
      {"x \xc2", "x \xc2"},
      {"x\xe2\xc2\xa0", "x\xe2"},
      {"\xf0\x80\x80\x80 ", "\xf0\x80\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(trim_white_space(c.input), c.expected);
  }
}

}  // namespace
}  // namespace velmaris::text
