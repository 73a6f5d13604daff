#include "shell/opener_rule.h"

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

TEST(OpenerRule, AnchoredTextWrapsTheConfiguredRule) {
  EXPECT_EQ(anchored_opener_rule(), R"(^^((mailto:\w+)|(tel:\w+)|(https?://\w+)|(file:///.+)).+$)");
}

TEST(OpenerRule, AcceptsAddressesThatMatchAsAWhole) {
  for (std::string_view target : {
           "https://example.com",
           "http://example.com/path?q=1#frag",
           "https://ab",  // two characters after the scheme, the first a word character
           "mailto:dj@example.com",
           "tel:5551234",
           "file:///home/dj/report.html",
           "file:///a b/ç.html",
           "file:///ab",
           "https://ñandú.example",       // letter of another script
           "https://日本.example",        // CJK
           "https://e\xCC\x81x.example",  // combining mark right after the first letter
           "https://_x",                  // connector punctuation is a word character
           "https://\xCC\x81x",           // so is a combining mark, even first
           "https://٣x",                  // Arabic-Indic digit
           "mailto:Δx",
       }) {
    SCOPED_TRACE(target);
    EXPECT_OK(check_opener_target(target));
  }
}

TEST(OpenerRule, RefusesEverythingElseWithTheValidationText) {
  const std::string refusal = std::string(
                                  "Scoped command argument at position 0 was found, but failed regex "
                                  "validation ") +
                              anchored_opener_rule();
  for (std::string_view target : {
           "https://a",  // one character after the scheme
           "https://",
           "https://-example.com",  // first character not a word character
           "HTTPS://example.com",   // case-sensitive
           "ftp://example.com",
           "javascript:alert(1)",
           "/home/dj/report.html",        // plain path
           "file://home/dj/report.html",  // two slashes
           "file:///a",                   // one character after file:///
           "https://example.com\n",       // trailing newline
           "https://example.com\nx",
           "file:///a\nb",
           "mailto:",
           "mailto:@example.com",
           "tel:+15551234",
           "",
           " https://example.com",
       }) {
    SCOPED_TRACE(target);
    EXPECT_ERR(check_opener_target(target), refusal);
  }
}

TEST(OpenerRule, RefusesInvalidUtf8) {
  EXPECT_FALSE(check_opener_target("https://ex\xFF"
                                   "ample.com")
                   .has_value());
}

}  // namespace
}  // namespace velmaris::shell
