/*
 * Tests the name checks that produce FolderWarning values. Folder names are checked for spaces and
 * dots at either end and for double spaces, with each warning carrying the given path and the raw
 * name. File names are checked for an NFC/NFD mismatch and then for shell-dangerous characters.
 * Descriptions cut long names to 60 scalar values, and issue kinds have fixed snake_case texts.
 */
#include "scanner/walker/name_issues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/json/codec.h"

namespace velmaris::scanner {
namespace {

TEST(FolderNameIssuesTest, Rules) {
  struct Case {
    std::string name;
    std::vector<std::pair<FolderIssue, std::string>> expected;
  };
  // Where a name breaks several rules, the trailing-space warning comes before the leading-space
  // or leading-dot one. Descriptions for the space rules trim the name, while the dot rules quote
  // it raw: ". " is shown as '.' and as '. '.
  const std::vector<Case> cases = {
      {" My Songs ",
       {{FolderIssue::kTrailingSpace,
         "Folder 'My Songs' has a trailing space \u2014 causes rsync failures and scripting issues"},
        {FolderIssue::kLeadingSpace, "Folder 'My Songs' has a leading space"}}},
      {"Hits..",
       {{FolderIssue::kTrailingDot, "Folder 'Hits..' has a trailing dot \u2014 can cause cross-platform issues"}}},
      {".stuff", {{FolderIssue::kLeadingDot, "Folder '.stuff' starts with a dot \u2014 may be hidden/unintentional"}}},
      {"Two  Words", {{FolderIssue::kDoubleSpace, "Folder 'Two  Words' contains double spaces"}}},
      {". ",
       {{FolderIssue::kTrailingSpace,
         "Folder '.' has a trailing space \u2014 causes rsync failures and scripting issues"},
        {FolderIssue::kLeadingDot, "Folder '. ' starts with a dot \u2014 may be hidden/unintentional"}}},
      // Only U+0020 counts as the space; the description trims all white space.
      {"\u00a0Tab\t ",
       {{FolderIssue::kTrailingSpace,
         "Folder 'Tab' has a trailing space \u2014 causes rsync failures and scripting issues"}}},
      {"\u00a0Nbsp\u00a0", {}},
      {"Plain", {}},
      {"bad\xff ", {}},  // not valid UTF-8: no warning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FolderWarning> warnings;
    // The first argument comes back as each warning's path, and the second as its folder_name.
    append_folder_name_issues("/r/" + c.name, c.name, warnings);
    ASSERT_EQ(warnings.size(), c.expected.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_EQ(warnings[i].issue, c.expected[i].first);
      EXPECT_EQ(warnings[i].description, c.expected[i].second);
      EXPECT_EQ(warnings[i].folder_name, c.name);
      EXPECT_EQ(warnings[i].path, "/r/" + c.name);
    }
  }
}

TEST(FileNameIssuesTest, UnicodeNormalization) {
  // An 'e' followed by U+0301 differs from its composed NFC form, which gives one normalization
  // warning.
  const std::string decomposed = "Cafe\u0301.mp3";
  const std::vector<FolderWarning> warnings = check_name_issues(decomposed, "/r/x");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].issue, FolderIssue::kUnicodeNormalization);
  EXPECT_EQ(warnings[0].description,
            "File 'Cafe\u0301.mp3' has unicode normalization issues (NFC/NFD mismatch) \u2014 may fail during "
            "move/copy operations");
  EXPECT_EQ(warnings[0].path, "/r/x");

  EXPECT_TRUE(check_name_issues("Caf\u00e9.mp3", "/r/x").empty());  // composed
  EXPECT_TRUE(check_name_issues("\u00c5ngstr\u00f6m", "/r/x").empty());
  // Already NFC but with a singleton that NFD and NFC treat alike: nothing.
  EXPECT_TRUE(check_name_issues("\u4e00\u4e8c", "/r/x").empty());
  // The empty name yields no warnings.
  EXPECT_TRUE(check_name_issues("", "/r/x").empty());
}

TEST(FileNameIssuesTest, ShellDangerousListsEachCharacterOnce) {
  // '!' occurs twice but is listed once, and spaces do not count. The order of the listed
  // characters is not fixed, so the test sorts them: '!' (33), '&' (38), '{' (123), '}' (125).
  const std::vector<FolderWarning> warnings = check_name_issues("Rock & Roll {Live}!!.mp3", "/r/Rock");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].issue, FolderIssue::kShellDangerous);
  const std::string prefix = "File 'Rock & Roll {Live}!!.mp3' contains shell-dangerous characters: ";
  const std::string suffix = " \u2014 may cause script failures";
  ASSERT_TRUE(warnings[0].description.starts_with(prefix)) << warnings[0].description;
  ASSERT_TRUE(warnings[0].description.ends_with(suffix)) << warnings[0].description;
  std::string listed =
      warnings[0].description.substr(prefix.size(), warnings[0].description.size() - prefix.size() - suffix.size());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, "!&{}");

  // Each of |, ;, $ and ` is dangerous on its own.
  for (std::string name : {"a|b", "a;b", "a$b", "a`b"}) {
    EXPECT_EQ(check_name_issues(name, "/r").size(), 1u) << name;
  }
}

TEST(FileNameIssuesTest, BothRulesInOrderAndLongNamesCutInDescriptionsOnly) {
  // The name is 70 'e', then U+0301, then '$', which is 72 scalar values. The description keeps
  // the first 60, all 'e', so the '$' it lists is no longer in the quoted name, while folder_name
  // keeps the whole name.
  const std::string name = std::string(70, 'e') + "\u0301$";
  const std::vector<FolderWarning> warnings = check_name_issues(name, "/r/long");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].issue, FolderIssue::kUnicodeNormalization);
  EXPECT_EQ(warnings[1].issue, FolderIssue::kShellDangerous);
  const std::string cut = std::string(60, 'e');
  EXPECT_EQ(warnings[1].description,
            "File '" + cut + "' contains shell-dangerous characters: $ \u2014 may cause script failures");
  EXPECT_EQ(warnings[0].folder_name, name);
  EXPECT_EQ(warnings[1].folder_name, name);
}

// The cut counts scalar values, not bytes. Sixty-one 'é' characters (122 bytes) become sixty (120
// bytes), and no character is split.
TEST(TruncateCharsTest, CountsScalarValuesNotBytes) {
  EXPECT_EQ(truncate_chars(std::string(60, 'a')), std::string(60, 'a'));
  EXPECT_EQ(truncate_chars(std::string(61, 'a')), std::string(60, 'a'));
  std::string accents;
  for (int i = 0; i < 61; ++i) accents += "\u00e9";
  std::string expected;
  for (int i = 0; i < 60; ++i) expected += "\u00e9";
  EXPECT_EQ(truncate_chars(accents), expected);
  EXPECT_EQ(truncate_chars(""), "");
}

TEST(FolderIssueTest, Texts) {
  EXPECT_EQ(folder_issue_text(FolderIssue::kTrailingSpace), "trailing_space");
  EXPECT_EQ(folder_issue_text(FolderIssue::kSpecialCharacters), "special_characters");
  EXPECT_EQ(folder_issue_text(FolderIssue::kShellDangerous), "shell_dangerous");
  EXPECT_EQ(folder_issue_text(FolderIssue::kNotScanned), "not_scanned");
  // The JSON writer writes an issue as the same text, as a JSON string.
  EXPECT_EQ(json::write_compact(FolderIssue::kNotScanned), R"("not_scanned")");
}

}  // namespace
}  // namespace velmaris::scanner
