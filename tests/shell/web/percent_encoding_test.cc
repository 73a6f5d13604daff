/*
 * Tests encode_uri_component and percent_decode. Encoding keeps letters, digits and -_.!~*'() as
 * they are and writes every other byte as % followed by two uppercase hex digits. UTF-8 text is
 * therefore escaped byte by byte. Decoding replaces each % followed by two hex digits of either
 * case and leaves everything else untouched, including '+' and malformed escapes.
 */
#include "shell/web/percent_encoding.h"

#include <gtest/gtest.h>

namespace velmaris::shell::web {
namespace {

TEST(EncodeUriComponentTest, EncodesAsJavaScriptDoes) {
  struct Case {
    std::string_view text;
    std::string_view encoded;
  };
  // Expected values as encodeURIComponent gives them.
  const Case cases[] = {
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"-_.!~*'()", "-_.!~*'()"},
      {"#&+%", "%23%26%2B%25"},
      {".-:+=^!/*?&<>()[]{}@%$#", ".-%3A%2B%3D%5E!%2F*%3F%26%3C%3E()%5B%5D%7B%7D%40%25%24%23"},
      {" ,;\"\\|`", "%20%2C%3B%22%5C%7C%60"},
      {"\x7f\x01\n", "%7F%01%0A"},
      {"Café ✓", "Caf%C3%A9%20%E2%9C%93"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(encode_uri_component(c.text), c.encoded);
  }
}

TEST(PercentDecodeTest, DecodesHexPairsAndLeavesEverythingElse) {
  struct Case {
    std::string_view text;
    std::string_view decoded;
  };
  using namespace std::string_view_literals;
  // In "%%41" the first % is not followed by two hex digits, so it stays as it is, and the %41
  // after it still decodes to "A". A lone or trailing % is likewise kept.
  const Case cases[] = {
      {"get_app_info", "get_app_info"},
      {"get%5Fapp%5finfo", "get_app_info"},
      {"plugin%3Adialog%7Cmessage", "plugin:dialog|message"},
      {"a+b", "a+b"},
      {"a%2Bb", "a+b"},
      {"%E2%9C%93", "✓"},
      {"%00", "\0"sv},
      {"%u0041", "%u0041"},
      {"%zz%", "%zz%"},
      {"%4", "%4"},
      {"%%41", "%A"},
      {"100%", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percent_decode(c.text), c.decoded);
  }
}

TEST(PercentEncodingTest, DecodeReversesEncode) {
  const std::string text = ".-:+=^!/*?&<>()[]{}@%$# Café\n";
  EXPECT_EQ(percent_decode(encode_uri_component(text)), text);
}

}  // namespace
}  // namespace velmaris::shell::web
