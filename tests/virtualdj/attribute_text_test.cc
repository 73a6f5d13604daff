/*
 * Table-driven checks of three attribute-text helpers, each case run under SCOPED_TRACE so a
 * failure names its input. decode_attribute_text turns the five predefined entities and decimal or
 * lower-case-x hexadecimal character references into UTF-8, and leaves every other ampersand
 * sequence exactly as written. raw_length_of_decoded_prefix maps a count of decoded bytes back to
 * the raw bytes that produce them. encode_attribute_text escapes what a double-quoted attribute
 * cannot hold literally, and returns nullopt for text XML cannot carry at all.
 */
#include "virtualdj/attribute_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmaris::virtualdj {
namespace {

TEST(AttributeTextTest, DecodesPredefinedEntitiesAndCharacterReferencesOnly) {
  struct Case {
    std::string raw;
    std::string decoded;
  };
  // Anything that is not a complete, known, allowed reference passes through unchanged: unknown
  // names, upper-case names, missing semicolons and bare ampersands. Decoding runs once only, so
  // "&amp;amp;" yields "&amp;" rather than "&".
  const Case cases[] = {
      {"/Volumes/D/Tom &amp; Jerry.mp3", "/Volumes/D/Tom & Jerry.mp3"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"a&#38;b", "a&b"},
      {"a&#x26;b", "a&b"},
      {"&#0038;&#x00E9;&#233;", "&\xC3\xA9\xC3\xA9"},
      {"&#x1F3B5;", "\xF0\x9F\x8E\xB5"},
      {"&foo;", "&foo;"},
      {"a & b", "a & b"},
      {"a&", "a&"},
      {"&amp", "&amp"},
      {"&AMP;", "&AMP;"},
      {"&#X26;", "&#X26;"},  // hexadecimal needs a lower-case x
      {"&#;&#x;&#12a;", "&#;&#x;&#12a;"},
      {"&#0;&#1;&#xD800;&#xFFFE;", "&#0;&#1;&#xD800;&#xFFFE;"},  // not characters XML allows
      {"&#x110000;&#99999999999;", "&#x110000;&#99999999999;"},
      {"&#9;&#10;&#13;", "\t\n\r"},
      {"&amp;amp;", "&amp;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(decode_attribute_text(c.raw), c.decoded);
  }
}

TEST(AttributeTextTest, MapsADecodedPrefixBackToTheRawText) {
  struct Case {
    std::string raw;
    std::size_t decoded_length;
    std::optional<std::size_t> raw_length;
  };
  // A length maps only when it ends on a boundary between raw units. For "a&amp;b", decoded length
  // 2 ("a&") ends after the whole reference at raw byte 6. A reference whose output is two bytes
  // cannot be split, and a length beyond the decoded text gives nullopt.
  const Case cases[] = {
      {"/a/b", 2, 2},
      {"a&amp;b", 1, 1},
      {"a&amp;b", 2, 6},
      {"a&amp;b", 3, 7},
      {"&#xE9;x", 1, std::nullopt},  // inside the two bytes of é
      {"&#xE9;x", 2, 6},
      {"a&b", 2, 2},
      {"ab", 3, std::nullopt},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw + " @" + std::to_string(c.decoded_length));
    EXPECT_EQ(raw_length_of_decoded_prefix(c.raw, c.decoded_length), c.raw_length);
  }
}

TEST(AttributeTextTest, EncodesWhatAnAttributeCannotHoldAndRefusesWhatXmlCannotCarry) {
  struct Case {
    std::string text;
    std::optional<std::string> encoded;
  };
  // Input is treated as already decoded, so an existing "&amp;" is escaped again. Tab, LF and CR
  // become numeric references so they read back unchanged. Multi-byte UTF-8 passes through as is,
  // while NUL, other control bytes, the two noncharacters and malformed UTF-8 make the whole
  // result nullopt.
  const Case cases[] = {
      {"/Volumes/NEW/", "/Volumes/NEW/"},
      {"/Volumes/R&B \"Hits\" 'n' <More>", "/Volumes/R&amp;B &quot;Hits&quot; &apos;n&apos; &lt;More&gt;"},
      {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {"Caf\xC3\xA9 \xF0\x9F\x8E\xB5", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
      {"&amp;", "&amp;amp;"},
      {"", ""},
      {std::string("a\0b", 3), std::nullopt},
      {"a\x01", std::nullopt},
      {"a\x1F", std::nullopt},
      {"\xEF\xBF\xBE", std::nullopt},  // U+FFFE
      {"\xEF\xBF\xBF", std::nullopt},  // U+FFFF
      {"\xFF", std::nullopt},          // not UTF-8
      {"\xC3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(encode_attribute_text(c.text), c.encoded);
  }
}

}  // namespace
}  // namespace velmaris::virtualdj
