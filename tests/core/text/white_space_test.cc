#include "core/text/white_space.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace velmaris::text
