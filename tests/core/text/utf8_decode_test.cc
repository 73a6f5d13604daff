/*
 * Tests the UTF-8 decoder. decode_first_code_point is checked on single sequences, both valid and
 * invalid, and decode_utf8 on a whole text. append_utf8 is round-tripped through the decoder for
 * every scalar value, and its output for non-scalar input is checked. For invalid input the
 * expected length is the byte count of the maximal invalid subpart, and the value is
 * kReplacementCharacter.
 */
#include "core/text/utf8_decode.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaris::text {
namespace {

TEST(Utf8DecodeTest, FirstCodePointGivesValueOrInvalidSubpartLength) {
  struct Case {
    std::string bytes;
    char32_t code_point;
    std::size_t length;
    bool valid;
  };
  // "\xC0\x80" and "\xED\xA0\x80" give length 1 because C0 never starts a sequence and ED followed
  // by A0 would be a surrogate. "\xE2\x82\x41" gives 2 because E2 82 is a good prefix that the
  // ASCII byte 41 cuts off.
  const Case cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9xyz", U'\u00E9', 2, true},
      {"\xE2\x82\xAC", U'\u20AC', 3, true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
      {"\x80", kReplacementCharacter, 1, false},
      {"\xC0\x80", kReplacementCharacter, 1, false},
      {"\xE2\x82", kReplacementCharacter, 2, false},
      {"\xE2\x82\x41", kReplacementCharacter, 2, false},
      {"\xED\xA0\x80", kReplacementCharacter, 1, false},
      {"\xF0\x9F\x98", kReplacementCharacter, 3, false},
      {"\xF4\x90\x80\x80", kReplacementCharacter, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const DecodedCodePoint decoded = decode_first_code_point(c.bytes);
    EXPECT_EQ(decoded.code_point, c.code_point);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.valid, c.valid);
  }
}

TEST(Utf8DecodeTest, DecodesTextWithInvalidSubparts) {
  EXPECT_EQ(decode_utf8(""), U"");
  // The truncated E2 82 before "b" becomes a single U+FFFD, and the characters around it still
  // decode.
  EXPECT_EQ(decode_utf8("a\xC3\xA9\xE2\x82"
                        "b\xF0\x9F\x98\x80"),
            U"a\u00E9\uFFFDb\U0001F600");
}

TEST(Utf8DecodeTest, EveryScalarValueRoundTrips) {
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    // Surrogates D800..DFFF are not scalar values, so the loop jumps over them to E000.
    if (code_point == 0xD800) code_point = 0xE000;
    std::string encoded;
    append_utf8(encoded, code_point);
    const DecodedCodePoint decoded = decode_first_code_point(encoded);
    ASSERT_TRUE(decoded.valid) << std::hex << static_cast<unsigned>(code_point);
    ASSERT_EQ(decoded.code_point, code_point);
    ASSERT_EQ(decoded.length, encoded.size());
  }
}

TEST(Utf8DecodeTest, AppendsReplacementForNonScalarValues) {
  for (const char32_t code_point :
       {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    SCOPED_TRACE(static_cast<unsigned>(code_point));
    std::string encoded;
    append_utf8(encoded, code_point);
    // EF BF BD is the UTF-8 encoding of U+FFFD, which is what every non-scalar input must append.
    EXPECT_EQ(encoded, "\xEF\xBF\xBD");
  }
}

}  // namespace
}  // namespace velmaris::text
