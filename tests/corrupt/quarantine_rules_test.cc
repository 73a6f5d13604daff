/*
 * Tests how the quarantine rules are loaded from and saved to a JSON store, through a
 * fault-injecting file system and a fixed clock. With no store, loading yields three built-in
 * rules stamped with the clock's current time and writes nothing. A saved list is written in the
 * given order as indented JSON and reads back equal. A store that does not parse, is not UTF-8 or
 * is a folder gives an error with an exact message. A failed write, sync or rename leaves the
 * earlier store as it was, with no other file left beside it.
 */
#include "corrupt/quarantine_rules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::corrupt {
namespace {

using testing::read_test_file;
using testing::write_test_file;

// Each test gets a new temporary folder; the store path sits two levels below it.
class QuarantineRulesTest : public ::testing::Test {
 protected:
  testing::TempFolder temp_;
  const std::filesystem::path store_ = temp_ / ".velmaris" / "quarantine_rules.json";
  fs::FaultInjectingFileSystem file_system_;
  FixedClock clock_{TimePoint(std::chrono::seconds(1740837909))};  // 2025-03-01T14:05:09+00:00
};

// Builds a rule whose fields all differ from the built-ins: name "Rule " plus the id, action Flag,
// a fixed created_at, no last_triggered and trigger_count 3, so a round trip exercises every
// field; rule("b", ZeroByte{}) has id "b" and name "Rule b".
QuarantineRule rule(std::string id, RuleCondition condition, bool enabled = true) {
  return QuarantineRule{
      id, "Rule " + id, enabled, std::move(condition), RuleAction::kFlag, "2025-01-01T00:00:00Z", std::nullopt, 3};
}

// The built-ins come in the order zero_byte, tiny_media, incomplete_downloads, and each created_at
// is the clock's time written with a +00:00 offset and no fraction when the time has none.
TEST_F(QuarantineRulesTest, WithoutAStoreTheBuiltInRulesAreReadFreshlyStampedAndNeverWritten) {
  Result<std::vector<QuarantineRule>> rules = load_quarantine_rules(file_system_, store_, clock_);
  ASSERT_OK(rules);
  EXPECT_EQ(
      json::write_compact(*rules),
      R"([{"id":"zero_byte","name":"Zero-byte files","enabled":true,"condition":"ZeroByte",)"
      R"("action":"Quarantine","created_at":"2025-03-01T14:05:09+00:00","last_triggered":null,"trigger_count":0},)"
      R"({"id":"tiny_media","name":"Media files under 1KB","enabled":true,)"
      R"("condition":{"FileSizeBelow":{"bytes":1024,"exclude_extensions":["cdg","txt","nfo"]}},)"
      R"("action":"Quarantine","created_at":"2025-03-01T14:05:09+00:00","last_triggered":null,"trigger_count":0},)"
      R"x({"id":"incomplete_downloads","name":"Incomplete downloads (.crdownload, .part, .tmp)","enabled":true,)x"
      R"("condition":{"ExtensionMatch":{"extensions":["crdownload","part","tmp","download"]}},)"
      R"("action":"Quarantine","created_at":"2025-03-01T14:05:09+00:00","last_triggered":null,"trigger_count":0}])");

  // Loading again 250 ms later stamps ".250", so the built-ins are made afresh at each load rather
  // than kept.
  clock_.advance(std::chrono::milliseconds(250));
  Result<std::vector<QuarantineRule>> again = load_quarantine_rules(file_system_, store_, clock_);
  ASSERT_OK(again);
  EXPECT_EQ(again->at(0).created_at, "2025-03-01T14:05:09.250+00:00");
  // Neither load wrote the built-ins to the store.
  EXPECT_FALSE(std::filesystem::exists(store_));
}

TEST_F(QuarantineRulesTest, ASavedListIsStoredExactlyAsGivenAndReadBackInOrder) {
  const std::vector<QuarantineRule> rules = {
      rule("b", rule_condition::ZeroByte{}),
      rule("a", rule_condition::FilenameContains{"Demo"}, false),
  };
  Result<std::string> saved = save_quarantine_rules(file_system_, store_, rules);
  ASSERT_OK(saved);
  EXPECT_EQ(*saved, "Rules saved");
  // The store is two-space indented with no final line feed and keeps the given order (b before
  // a). A condition without fields is written as a bare string, and one with fields as an object
  // keyed by its name.
  EXPECT_EQ(read_test_file(store_),
            "[\n"
            "  {\n"
            "    \"id\": \"b\",\n"
            "    \"name\": \"Rule b\",\n"
            "    \"enabled\": true,\n"
            "    \"condition\": \"ZeroByte\",\n"
            "    \"action\": \"Flag\",\n"
            "    \"created_at\": \"2025-01-01T00:00:00Z\",\n"
            "    \"last_triggered\": null,\n"
            "    \"trigger_count\": 3\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"a\",\n"
            "    \"name\": \"Rule a\",\n"
            "    \"enabled\": false,\n"
            "    \"condition\": {\n"
            "      \"FilenameContains\": {\n"
            "        \"pattern\": \"Demo\"\n"
            "      }\n"
            "    },\n"
            "    \"action\": \"Flag\",\n"
            "    \"created_at\": \"2025-01-01T00:00:00Z\",\n"
            "    \"last_triggered\": null,\n"
            "    \"trigger_count\": 3\n"
            "  }\n"
            "]");
  Result<std::vector<QuarantineRule>> loaded = load_quarantine_rules(file_system_, store_, clock_);
  ASSERT_OK(loaded);
  EXPECT_EQ(*loaded, rules);

  // An empty list is stored as "[]" and loads as an empty list, not as the built-ins, so an
  // existing empty store differs from a missing one.
  ASSERT_OK(save_quarantine_rules(file_system_, store_, {}));
  EXPECT_EQ(read_test_file(store_), "[]");
  loaded = load_quarantine_rules(file_system_, store_, clock_);
  ASSERT_OK(loaded);
  EXPECT_TRUE(loaded->empty());
}

TEST_F(QuarantineRulesTest, AStoreThatDoesNotReadAsRulesIsAnError) {
  // Every field a rule needs except condition and trigger_count, shared by the cases below.
  const std::string fields = R"("id":"r","name":"n","enabled":true,"action":"Log","created_at":"")";
  const struct {
    const char* label;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"zero bytes", "",
       "Parse error: parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"not UTF-8", "[\"\xFF\"]", "Read error: stream did not contain valid UTF-8"},
      {"no trigger_count", "[{" + fields + R"(,"condition":"ZeroByte"}])",
       "Parse error: missing field `trigger_count`"},
      {"repeated field", "[{" + fields + R"(,"condition":"ZeroByte","trigger_count":1,"id":"s"}])",
       "Parse error: duplicate field `id`"},
      {"repeated field inside the condition",
       "[{" + fields + R"(,"condition":{"FilenameContains":{"pattern":"a","pattern":"b"}},"trigger_count":1}])",
       "Parse error: duplicate field `pattern`"},
      {"unknown condition", "[{" + fields + R"(,"condition":"Huge","trigger_count":1}])",
       "Parse error: unknown variant `Huge`, expected one of `FileSizeBelow`, `ZeroByte`, `ExtensionMatch`, "
       "`FilenameContains`, `MediaTypeMatch`"},
      {"condition without its field",
       "[{" + fields +
           R"(,"condition":{"MediaTypeMatch":{"media_type":"audio"}},)"
           R"("trigger_count":1}])",
       "Parse error: missing field `size_below`"},
  };
  // Each case overwrites the store; malformed JSON gives "Parse error: …", while bytes that are
  // not UTF-8 fail as "Read error: …".
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.label);
    write_test_file(store_, test_case.bytes);
    EXPECT_ERR(load_quarantine_rules(file_system_, store_, clock_), test_case.error);
  }

  std::filesystem::remove(store_);
  // A folder at the store path fails on reading, with the system's message for that errno.
  std::filesystem::create_directory(store_);
  EXPECT_ERR(load_quarantine_rules(file_system_, store_, clock_), "Read error: Is a directory (os error 21)");
}

// Without last_triggered the rule still loads, and an unknown field such as "extra" is ignored,
// while a repeated known field is rejected as shown above.
TEST_F(QuarantineRulesTest, ARuleWithoutLastTriggeredReadsAsNull) {
  write_test_file(store_, R"([{"id":"r","name":"n","enabled":true,"condition":"ZeroByte","action":"Log",)"
                          R"("created_at":"","trigger_count":7,"extra":1}])");
  Result<std::vector<QuarantineRule>> loaded = load_quarantine_rules(file_system_, store_, clock_);
  ASSERT_OK(loaded);
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->at(0).last_triggered, std::nullopt);
  EXPECT_EQ(loaded->at(0).trigger_count, 7u);
}

TEST_F(QuarantineRulesTest, AFailedSaveKeepsThePreviousList) {
  ASSERT_OK(save_quarantine_rules(file_system_, store_, {rule("kept", rule_condition::ZeroByte{})}));
  const std::string before = read_test_file(store_);
  // Each operation of the save is failed in turn, always with ENOSPC.
  for (fs::FsOp op : {fs::FsOp::kWrite, fs::FsOp::kSync, fs::FsOp::kRename}) {
    SCOPED_TRACE(fs::fs_op_name(op));
    // Clearing first makes sure that only the current operation fails.
    file_system_.clear_failures();
    file_system_.fail_always(op, ENOSPC);
    // Whichever step fails, the error text is the same "Write error" with the system message.
    EXPECT_ERR(save_quarantine_rules(file_system_, store_, {}), "Write error: No space left on device (os error 28)");
    EXPECT_EQ(read_test_file(store_), before);
    // The store's folder holds exactly one entry, the store itself, so nothing written on the way
    // to the failed save is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store_.parent_path()), {}), 1);
  }
}

}  // namespace
}  // namespace velmaris::corrupt
