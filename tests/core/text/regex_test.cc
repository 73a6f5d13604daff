/*
 * Tests the Regex wrapper: $ only at the very end, . excluding only line feed, Unicode white space
 * and word classes, capture groups as views into the subject, compile errors, and invalid UTF-8
 * subjects. Also tests remove_all on constant patterns.
 */
#include "core/text/regex.h"

#include <gtest/gtest.h>

#include <string>

#include "support/assert_ok.h"

namespace velmaris::text {
namespace {

// Compiles and then matches. A pattern that fails to compile also fails the test, so a bad pattern
// cannot pass as a mere non-match.
bool matches(std::string_view pattern, std::string_view subject) {
  Result<Regex> regex = Regex::compile(pattern);
  EXPECT_TRUE(regex.has_value()) << pattern;
  return regex && regex->match(subject).has_value();
}

TEST(RegexTest, DollarIsOnlyTheVeryEndAndDotSkipsOnlyLineFeed) {
  EXPECT_TRUE(matches("^a$", "a"));
  EXPECT_FALSE(matches("^a$", "a\n"));
  EXPECT_FALSE(matches("^a.b$", "a\nb"));
  EXPECT_TRUE(matches("^a.b$", "a\rb"));
  // CR, U+2028 and U+0085 are all ordinary characters to the dot.
  EXPECT_TRUE(matches("^a.b$", "a\u2028b"));
  EXPECT_TRUE(matches("^a.b$", "a\u0085b"));
  EXPECT_FALSE(matches("^A$", "a"));  // case-sensitive
}

TEST(RegexTest, UnicodeClasses) {
  // Anchoring one class between ^ and $ makes a subject match only if its whole text is a single
  // member of the class.
  const std::string white = "^" + std::string(kWhiteSpaceClass) + "$";
  for (std::string space : {" ", "\t", "\n", "\u00a0", "\u2003", "\u3000", "\u0085", "\u2028"}) {
    EXPECT_TRUE(matches(white, space)) << space;
  }
  EXPECT_FALSE(matches(white, "\u180e"));
  EXPECT_FALSE(matches(white, "\u200b"));

  const std::string word = "^" + std::string(kWordClass) + "$";
  // Word characters include combining marks, connector punctuation, a joiner and digits of other
  // scripts. A hyphen, a space, a vulgar fraction and a dot are excluded.
  for (std::string character : {"a", "\u00e9", "\u0301", "_", "\u203f", "\u200d", "\u0663", "\u4e00"}) {
    EXPECT_TRUE(matches(word, character)) << character;
  }
  for (std::string character : {"-", " ", "\u00bd", "."}) EXPECT_FALSE(matches(word, character)) << character;

  EXPECT_TRUE(matches(R"(^\d$)", "\u0663"));  // Arabic-Indic three
  EXPECT_FALSE(matches(R"(^\d$)", "\u00bd"));
  EXPECT_FALSE(matches("^[A-Z]$", "\u00c9"));
}

TEST(RegexTest, GroupsViewTheSubjectAndUnsetGroupsAreEmpty) {
  // a+? is lazy, but $ forces it to take both a's. (x)? matches nothing, so group 2 stays unset.
  Result<Regex> regex = Regex::compile("^(a+?)(x)?(b*)$");
  ASSERT_OK(regex);
  const std::string subject = "aabb";
  std::optional<RegexMatch> match = regex->match(subject);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->size(), 4u);
  EXPECT_EQ(match->group(0), "aabb");
  EXPECT_EQ(match->group(1), "aa");
  // An unset group is an empty optional, not an empty string.
  EXPECT_FALSE(match->group(2));
  EXPECT_EQ(match->group(3), "bb");
  // Groups point into the subject's own storage, so they are valid only while the subject is.
  EXPECT_EQ(match->group(1)->data(), subject.data());
}

TEST(RegexTest, FailuresAndInvalidSubjects) {
  EXPECT_ERR(Regex::compile("a("), "Regex error at offset 2: missing closing parenthesis");
  std::string many;
  // Sixteen groups make compile fail; only the failure is checked, not its text.
  for (int i = 0; i < 16; ++i) many += "(a)";
  EXPECT_FALSE(Regex::compile(many).has_value());

  Result<Regex> any = Regex::compile("^.*$");
  ASSERT_OK(any);
  EXPECT_FALSE(any->match("ok\xff").has_value());  // not valid UTF-8: no match, no crash
  EXPECT_TRUE(any->match("").has_value());
}

TEST(RegexTest, RemoveAllTakesEveryMatchLeftToRight) {
  struct Case {
    std::string pattern;
    std::string subject;
    std::string expected;
  };
  // remove_all scans left to right and resumes after each match. The inline (?i) flag still
  // applies under compile_constant_pattern.
  const Case cases[] = {
      {R"(\s*\((?:Duet|Pop)\))", "Song (Duet) Live (pop)  (Pop)", "Song Live (pop)"},
      {"(?i)ab", "xABabyAb", "xy"},
      {"aa", "aaa", "a"},    // matches do not overlap
      {"x*", "abc", "abc"},  // empty matches remove nothing
      {"é", "éaéé", "a"},
      {"b", "ok\xff b", "ok\xff b"},  // not valid UTF-8: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " on " + c.subject);
    EXPECT_EQ(compile_constant_pattern(c.pattern).remove_all(c.subject), c.expected);
  }
}

TEST(RegexTest, ConstantPatternsUseTheUnicodeClasses) {
  // Only \s and \w are swapped for the Unicode classes. \d, an escaped parenthesis, and an escaped
  // backslash followed by s stay as written.
  EXPECT_EQ(with_unicode_classes(R"(^\s*\d\w\(\\s)"),
            std::string("^") + std::string(kWhiteSpaceClass) + "*\\d" + std::string(kWordClass) + "\\(\\\\s");
  // U+180E is not white space in Unicode, though PCRE2's own \s takes it.
  const Regex space = compile_constant_pattern(R"(^a\sb$)");
  EXPECT_TRUE(space.match("a\u00a0b").has_value());
  EXPECT_FALSE(space.match("a\u180eb").has_value());
}

}  // namespace
}  // namespace velmaris::text
