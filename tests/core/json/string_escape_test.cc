#include "core/json/string_escape.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaris::json {
namespace {

// out starts empty, so the result is exactly the quoted text that was appended.
std::string as_json(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(StringEscapeTest, EscapesOnlyWhatJsonRequires) {
  const struct {
    std::string input;
    const char* output;
  } cases[] = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x1b[0m", R"("\u001b[0m")"},
      {"del \x7f stays", "\"del \x7f stays\""},
      {"Beyoncé — 日本 🎤", "\"Beyoncé — 日本 🎤\""},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.input);
    EXPECT_EQ(as_json(test_case.input), test_case.output);
  }
}

// A lead byte followed by fitting continuation bytes but cut short counts once, so "\xE2\x82z"
// gives one replacement and then z. Bytes that can never start a valid sequence, such as each byte
// of an overlong form or a surrogate, are replaced one by one.
TEST(StringEscapeTest, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
  const std::string kFffd = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string input;
    std::string output;
  } cases[] = {
      {"lone continuation", "a\x80z", "a" + kFffd + "z"},
      {"two continuations", "\x80\xBF", kFffd + kFffd},
      {"lead without continuation", "\xC3z", kFffd + "z"},
      {"overlong two-byte", "\xC0\xAF", kFffd + kFffd},
      {"truncated three-byte", "\xE2\x82z", kFffd + "z"},
      {"truncated four-byte at end", "\xF0\x9F\x8E", kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"overlong three-byte", "\xE0\x80\x80", kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"invalid lead", "\xF5\xFF", kFffd + kFffd},
      {"Latin-1 file name", "Caf\xE9 del Mar.mp3", "Caf" + kFffd + " del Mar.mp3"},
      {"valid around invalid", "\xC3\xA9\xFF\xC3\xA9", "\xC3\xA9" + kFffd + "\xC3\xA9"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // Each replacement is three bytes, so "a\x80z" grows from 3 bytes to 5, plus the two quotes.
    EXPECT_EQ(as_json(test_case.input), "\"" + test_case.output + "\"");
  }
}

TEST(StringEscapeTest, MessagesQuoteLikeADebugString) {
  const struct {
    std::string input;
    const char* output;
  } cases[] = {
      {"abc", R"("abc")"},
      {std::string("\"\\\n\r\t\0", 6), R"("\"\\\n\r\t\0")"},
      {"\x1b\x01\x7f", R"("\u{1b}\u{1}\u{7f}")"},
      {"\xC2\x85", R"("\u{85}")"},
      {"\b\f", R"("\u{8}\u{c}")"},
      {"é/'", R"("é/'")"},
      {"\xFF", "\"\xEF\xBF\xBD\""},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.input);
    EXPECT_EQ(quote_for_message(test_case.input), test_case.output);
  }
}

}  // namespace
}  // namespace velmaris::json
