/*
 * Tests quarantine-rule matching at two levels: RuleMatcher run on single in-memory files, and
 * apply_quarantine_rules run over a scan stored in a profile database with a rules store on disk.
 * The helper rule builds a flagging rule from an id and a condition. matched_rule_ids runs a fresh
 * matcher and keeps only the matched rule ids, so the table cases compare plain id lists. The
 * fixture points the store at rules.json under the test home and fixes the clock at the epoch. A
 * test that writes no store expects the built-in rules' matches.
 */
#include "corrupt/rule_matching.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "db/profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::corrupt {
namespace {

// Enabled unless told otherwise, named "Rule " plus the id, with action kFlag. The last three
// fields get an empty string, no value and zero, so only the id, enablement and condition vary
// between cases.
QuarantineRule rule(std::string id, RuleCondition condition, bool enabled = true) {
  return QuarantineRule{id, "Rule " + id, enabled, std::move(condition), RuleAction::kFlag, "", std::nullopt, 0};
}

// Keeps the ids in the order the matcher produced its matches, since the list test compares whole
// sequences.
std::vector<std::string> matched_rule_ids(const std::vector<QuarantineRule>& rules, const RuleFile& file) {
  std::vector<RuleMatch> matches;
  RuleMatcher(rules).match(file, matches);
  std::vector<std::string> ids;
  for (const RuleMatch& match : matches) ids.push_back(match.rule_id);
  return ids;
}

// The edges show that FileSizeBelow and MediaTypeMatch are strict less-than: 1023 matches 1024,
// and 1024 does not. Extension and filename checks fold case on both sides, non-ASCII letters
// included. Excluded extensions are compared with only the file's side lower-cased. The media type
// is compared exactly, so "Karaoke" misses "karaoke".
TEST(RuleMatcherTest, EachConditionMatchesByItsOwnRule) {
  using namespace rule_condition;
  struct Case {
    const char* label;
    RuleCondition condition;
    RuleFile file;  // filename, path, size, media type, extension
    bool matches;
  };
  const Case cases[] = {
      {"zero bytes", ZeroByte{}, {"a.mp3", "/a.mp3", 0, "audio", "mp3"}, true},
      {"one byte", ZeroByte{}, {"a.mp3", "/a.mp3", 1, "audio", "mp3"}, false},
      {"below the size", FileSizeBelow{1024, {}}, {"a.mp3", "/a.mp3", 1023, "audio", "mp3"}, true},
      {"exactly the size", FileSizeBelow{1024, {}}, {"a.mp3", "/a.mp3", 1024, "audio", "mp3"}, false},
      {"excluded extension, lower-cased file side",
       FileSizeBelow{1024, {"cdg"}},
       {"a.CDG", "/a.CDG", 5, "karaoke", "CDG"},
       false},
      {"an upper-case exclusion excludes nothing",
       FileSizeBelow{1024, {"CDG"}},
       {"a.cdg", "/a.cdg", 5, "karaoke", "cdg"},
       true},
      {"extension, both sides lower-cased", ExtensionMatch{{"PART"}}, {"x.Part", "/x.Part", 9, "other", "Part"}, true},
      {"extension with its dot never matches",
       ExtensionMatch{{".part"}},
       {"x.part", "/x.part", 9, "other", "part"},
       false},
      {"extension, non-ASCII capitals", ExtensionMatch{{"ÉTÉ"}}, {"x.été", "/x.été", 9, "other", "été"}, true},
      {"name contains, any case", FilenameContains{"Demo"}, {"my_DEMO_track.mp3", "/m", 9, "audio", "mp3"}, true},
      {"name contains, non-ASCII capitals",
       FilenameContains{"ÜBER"},
       {"Das Über Lied.mp3", "/d", 9, "audio", "mp3"},
       true},
      {"the empty pattern matches every name", FilenameContains{""}, {"x", "/x", 9, "other", ""}, true},
      {"name does not contain", FilenameContains{"live"}, {"studio.mp3", "/s", 9, "audio", "mp3"}, false},
      {"media type exactly, below the size",
       MediaTypeMatch{"karaoke", 100},
       {"a.cdg", "/a", 99, "karaoke", "cdg"},
       true},
      {"media type of another case", MediaTypeMatch{"Karaoke", 100}, {"a.cdg", "/a", 99, "karaoke", "cdg"}, false},
      {"media type at the size", MediaTypeMatch{"karaoke", 100}, {"a.cdg", "/a", 100, "karaoke", "cdg"}, false},
  };
  // Each condition runs twice: once as an enabled rule, expecting either the single id r or
  // nothing, and once disabled, where it must never match, even in cases the enabled rule matches.
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.label);
    EXPECT_EQ(matched_rule_ids({rule("r", test_case.condition)}, test_case.file),
              test_case.matches ? std::vector<std::string>{"r"} : std::vector<std::string>{});
    EXPECT_TRUE(matched_rule_ids({rule("r", test_case.condition, false)}, test_case.file).empty());
  }
}

// A zero-byte mp3 meets the three enabled rules and appears once for each, in the given rule
// order. The disabled rule is skipped. The rule listing mp3 twice still yields a single match.
TEST(RuleMatcherTest, AFileMatchedBySeveralRulesIsListedOncePerRuleInListOrder) {
  using namespace rule_condition;
  const std::vector<QuarantineRule> rules = {
      rule("size", FileSizeBelow{10, {}}), rule("off", ZeroByte{}, false), rule("zero", ZeroByte{}),
      rule("ext", ExtensionMatch{{"mp3", "MP3"}}),  // two entries agree: still one match
  };
  EXPECT_EQ(matched_rule_ids(rules, {"a.mp3", "/a.mp3", 0, "audio", "mp3"}),
            (std::vector<std::string>{"size", "zero", "ext"}));
}

// Runs the real file system with the fixture's store path and fixed clock, so each test controls
// only the stored scan and the store file.
class ApplyQuarantineRulesTest : public db::ProfileTest {
 protected:
  Result<std::vector<RuleMatch>> apply(std::string_view scan_id, std::string_view drive_name) {
    return apply_quarantine_rules(fs::PosixFileSystem::instance(), store_, clock_, scan_id, drive_name);
  }

  // The first test never writes this file, so the built-in rules decide its matches.
  const std::filesystem::path store_ = home_ / "rules.json";
  FixedClock clock_{TimePoint(std::chrono::seconds(0))};
};

// The path equals the filename; only the fields these tests need are set, and the rest keep their
// defaults.
db::ScanFileRow file_row(std::string_view name, std::string_view extension, std::uint64_t size,
                         std::string_view media_type) {
  db::ScanFileRow row;
  row.filename = name;
  row.path = name;
  row.extension = extension;
  row.size_bytes = size;
  row.media_type = media_type;
  return row;
}

// Matches come grouped by file in stored order and, within a file, in rule order, so a.mp3 appears
// under zero_byte and then tiny_media. c.mp3 at 500 bytes matches tiny_media, but b.cdg at the
// same size is not expected. x.part at 2048 bytes matches only incomplete_downloads.
TEST_F(ApplyQuarantineRulesTest, TheBuiltInRulesMatchFileByFileInRuleOrder) {
  store_scan("DJ", "s1",
             {file_row("a.mp3", "mp3", 0, "audio"), file_row("b.cdg", "cdg", 500, "karaoke"),
              file_row("c.mp3", "mp3", 500, "audio"), file_row("x.part", "part", 2048, "other")});
  Result<std::vector<RuleMatch>> matches = apply("s1", "DJ");
  ASSERT_OK(matches);
  EXPECT_EQ(*matches, (std::vector<RuleMatch>{
                          {"zero_byte", "Zero-byte files", "a.mp3", "a.mp3", 0, RuleAction::kQuarantine},
                          {"tiny_media", "Media files under 1KB", "a.mp3", "a.mp3", 0, RuleAction::kQuarantine},
                          {"tiny_media", "Media files under 1KB", "c.mp3", "c.mp3", 500, RuleAction::kQuarantine},
                          {"incomplete_downloads", "Incomplete downloads (.crdownload, .part, .tmp)", "x.part",
                           "x.part", 2048, RuleAction::kQuarantine},
                      }));
}

TEST_F(ApplyQuarantineRulesTest, TheDatabaseIsOpenedEvenWithoutAnEnabledRule) {
  ASSERT_OK(
      save_quarantine_rules(fs::PosixFileSystem::instance(), store_, {rule("off", rule_condition::ZeroByte{}, false)}));
  Result<std::vector<RuleMatch>> matches = apply("s1", "New Drive");
  ASSERT_OK(matches);
  EXPECT_TRUE(matches->empty());
  // The drive was never scanned, yet its database now exists, with the space in "New Drive"
  // written as an underscore in the file name.
  EXPECT_TRUE(std::filesystem::exists(profiles() / "New_Drive.db"));
}

// Each failure ends the whole call with an error instead of partial matches: first a store that
// cannot be parsed, then a stored row that cannot be read.
TEST_F(ApplyQuarantineRulesTest, AStoreOrRowThatCannotBeReadFailsTheWholeCall) {
  store_scan("DJ", "s1", {file_row("a.mp3", "mp3", 0, "audio"), file_row("b.mp3", "mp3", 0, "audio")});
  // An empty store file cannot be parsed as rules, so the error carries the "Parse error: "
  // prefix.
  testing::write_test_file(store_, "");
  Result<std::vector<RuleMatch>> matches = apply("s1", "DJ");
  ASSERT_FALSE(matches);
  EXPECT_TRUE(matches.error().starts_with("Parse error: ")) << matches.error();

  // With the store gone, loading the rules no longer fails, so the bad row alone must cause the
  // next error.
  std::filesystem::remove(store_);
  db::Connection db = open_file(profiles() / "DJ.db");
  // A size of -1 cannot be read back as a file size. The message names the column index, 2.
  exec(db, "UPDATE media_files SET size_bytes = -1 WHERE filename = 'b.mp3'");
  EXPECT_ERR(apply("s1", "DJ"), "Row error: Integer -1 is out of range at index 2");
}

}  // namespace
}  // namespace velmaris::corrupt
