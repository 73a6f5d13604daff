// Argument decoding over a catalogue made for this test: every kind, the
// missing-key, null, byte-payload and mismatch texts, records in both forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/codec.h"
#include "core/json/record.h"
#include "ipc/catalogue.h"
#include "support/assert_ok.h"
#include "ipc/dispatch_harness.h"

namespace velmaris::ipc {

// A record with a required path, a required 64-bit size and an optional note. The cases show the
// array form takes values in this field order, ["/a",1,"n"] giving path "/a", size 1 and note "n".
// The answers list keys in the same order.
struct TestItem {
  std::string path;
  std::uint64_t size_bytes;
  std::optional<std::string> note;
};
// Registers the three fields for JSON decoding and encoding. The expected texts show what this
// gives: a missing note reads as null, a missing size_bytes is reported as a missing field, and
// unknown keys such as "other" are ignored.
VELMARIS_RECORD(TestItem, path, size_bytes, note);

namespace command {
// clang-format off
VELMARIS_DEFINE_COMMAND_ROW(t_two_strings, kBlocking, (std::string, scanId), (std::string, driveName))
VELMARIS_DEFINE_COMMAND_ROW(t_scalars, kTask, (bool, flag), (std::uint32_t, days), (std::uint64_t, totalBytes),
                            (json::Usize, phaseIndex), (double, ratio))
VELMARIS_DEFINE_COMMAND_ROW(t_lists, kBlocking, (StringList, filePaths), (StringPairList, moves))
VELMARIS_DEFINE_COMMAND_ROW(t_optional, kTask, (std::optional<std::string>, driveFilter),
                            (std::optional<json::Usize>, limit))
VELMARIS_DEFINE_COMMAND_ROW(t_record, kBlocking, (TestItem, item), (json::Usize, index))
VELMARIS_DEFINE_COMMAND_ROW(t_records, kBlocking, (ListOf<TestItem>, items))
VELMARIS_DEFINE_COMMAND_ROW(t_none, kTask)
// clang-format on
}  // namespace command

namespace {

using testing::DispatchHarness;

// Binds a handler to each test-only row in the constructor, and gtest builds a new fixture for
// every TEST_F, so each test starts with a fresh registry and dispatcher. The handlers echo their
// decoded arguments as text, letting a case compare the exact values that reached them.
class ArgumentDecodingTest : public ::testing::Test {
 protected:
  ArgumentDecodingTest() {
    auto& registry = harness_.registry();
    // Joins with "|". Empty strings then answer "|", and a repeated key shows which occurrence was
    // kept.
    registry.bind<command::t_two_strings>([](const std::string& scan_id, const std::string& drive_name) -> Result<std::string> {
      return scan_id + "|" + drive_name;
    });
    registry.bind<command::t_scalars>([](bool flag, std::uint32_t days, std::uint64_t total, json::Usize index,
                                         double ratio) -> Result<std::string> {
      // Prints the ratio through json::format_double. The case sending ratio 2 expects "2.0", so a
      // whole double keeps its decimal point.
      return fmt::format("{} {} {} {} {}", flag, days, total, index.value, json::format_double(ratio));
    });
    registry.bind<command::t_lists>([](StringList paths, StringPairList moves) -> Result<std::string> {
      // Paths are comma-joined and each pair is appended as ";from>to", so "a,b;x>y;p>q" confirms
      // both the order and the pairing.
      std::string text = fmt::format("{}", fmt::join(paths, ","));
      for (const auto& [from, to] : moves) text += fmt::format(";{}>{}", from, to);
      return text;
    });
    registry.bind<command::t_optional>([](std::optional<std::string> filter,
                                          std::optional<json::Usize> limit) -> Result<std::string> {
      // Absent values print as "(all)" and 200. An answer of "(all) 200" therefore shows both
      // arguments decoded as absent, whether their keys were missing or null.
      return fmt::format("{} {}", filter.value_or("(all)"), limit ? limit->value : 200);
    });
    // Adds the index to size_bytes in a copy, so the answer proves both arguments were read. For
    // example, size 1 plus index 2 answers size_bytes 3, with note encoded as null.
    registry.bind<command::t_record>([](const TestItem& item, json::Usize index) -> Result<TestItem> {
      TestItem copy = item;
      copy.size_bytes += index.value;
      return copy;
    });
    // Counting the items shows that an object form and an array form decoded side by side in one
    // list ("2").
    registry.bind<command::t_records>([](const ListOf<TestItem>& items) -> Result<std::uint64_t> {
      return items.size();
    });
    // A handler with neither parameters nor a value. Its answer is the JSON text "null".
    registry.bind<command::t_none>([]() -> Result<void> { return Ok(); });
  }

  DispatchHarness harness_;
};

// One dispatched call with the raw argument text. It gives either the expected JSON answer or the
// exact rejection text.
struct DecodingCase {
  const char* command;
  const char* args;
  const char* answer;  // the JSON answer, or the rejection text when `rejected`
  bool rejected;
};

// Rejections name the first parameter in key order that failed. With scanId 5 and driveName 7 only
// scanId is reported. With index and item both "bad", item is blamed because it is the first key,
// though index comes first in the text. A non-object argument is blamed on the first key even when
// every key is optional. Numbers are echoed in short form: 1e300 stays short and -2.5E+40 reads
// "-2.5e40". Any fraction, even 2.0, is rejected for an integer parameter. A string pair must be
// an array of exactly two strings.
TEST_F(ArgumentDecodingTest, DecodesEveryKindWithTheExactTexts) {
  const DecodingCase cases[] = {
      // Strings: present, empty, extra keys ignored, missing, null, wrong kind, snake_case key.
      {"t_two_strings", R"({"scanId":"s1","driveName":"D"})", R"("s1|D")", false},
      {"t_two_strings", R"({"scanId":"","driveName":"","extra":[1,{"x":null}]})", R"("|")", false},
      {"t_two_strings", R"({"scanId":"s1"})",
       "invalid args `driveName` for command `t_two_strings`: command t_two_strings missing required key driveName",
       true},
      {"t_two_strings", R"({"scan_id":"s1","driveName":"D"})",
       "invalid args `scanId` for command `t_two_strings`: command t_two_strings missing required key scanId", true},
      {"t_two_strings", R"({"scanId":null,"driveName":"D"})",
       "invalid args `scanId` for command `t_two_strings`: invalid type: null, expected a string", true},
      {"t_two_strings", R"({"scanId":5,"driveName":7})",
       "invalid args `scanId` for command `t_two_strings`: invalid type: integer `5`, expected a string", true},
      {"t_two_strings", R"({"scanId":"a","driveName":7})",
       "invalid args `driveName` for command `t_two_strings`: invalid type: integer `7`, expected a string", true},
      // The arguments are an object, also where every parameter is optional.
      {"t_two_strings", R"([1,2])",
       "invalid args `scanId` for command `t_two_strings`: invalid type: sequence, expected a map", true},
      {"t_optional", R"([])",
       "invalid args `driveFilter` for command `t_optional`: invalid type: sequence, expected a map", true},
      {"t_optional", "null", "invalid args `driveFilter` for command `t_optional`: invalid type: null, expected a map",
       true},
      {"t_optional", "42",
       "invalid args `driveFilter` for command `t_optional`: invalid type: integer `42`, expected a map", true},
      {"t_optional", R"("s")",
       "invalid args `driveFilter` for command `t_optional`: invalid type: string \"s\", expected a map", true},
      {"t_optional", R"(  {}  )", R"("(all) 200")", false},
      // The last of a repeated key counts.
      {"t_two_strings", R"({"scanId":1,"scanId":"s2","driveName":"D"})", R"("s2|D")", false},
      // Scalars.
      {"t_scalars", R"({"flag":true,"days":4294967295,"totalBytes":18446744073709551615,"phaseIndex":0,"ratio":2})",
       R"("true 4294967295 18446744073709551615 0 2.0")", false},
      {"t_scalars", R"({"flag":1,"days":1,"totalBytes":1,"phaseIndex":1,"ratio":1})",
       "invalid args `flag` for command `t_scalars`: invalid type: integer `1`, expected a boolean", true},
      {"t_scalars", R"({"flag":false,"days":4294967296,"totalBytes":1,"phaseIndex":1,"ratio":1})",
       "invalid args `days` for command `t_scalars`: invalid value: integer `4294967296`, expected u32", true},
      {"t_scalars", R"({"flag":false,"days":-1,"totalBytes":1,"phaseIndex":1,"ratio":1})",
       "invalid args `days` for command `t_scalars`: invalid value: integer `-1`, expected u32", true},
      {"t_scalars", R"({"flag":false,"days":1,"totalBytes":1.5,"phaseIndex":1,"ratio":1})",
       "invalid args `totalBytes` for command `t_scalars`: invalid type: floating point `1.5`, expected u64", true},
      {"t_scalars", R"({"flag":false,"days":1,"totalBytes":2.0,"phaseIndex":1,"ratio":1})",
       "invalid args `totalBytes` for command `t_scalars`: invalid type: floating point `2.0`, expected u64", true},
      // A huge number reads as short as it was sent, not as 301 digits.
      {"t_two_strings", R"({"scanId":1e300,"driveName":"D"})",
       "invalid args `scanId` for command `t_two_strings`: invalid type: floating point `1e300`, expected a string",
       true},
      {"t_scalars", R"({"flag":false,"days":1,"totalBytes":-2.5E+40,"phaseIndex":1,"ratio":1})",
       "invalid args `totalBytes` for command `t_scalars`: invalid type: floating point `-2.5e40`, expected u64", true},
      {"t_scalars", R"({"flag":false,"days":1,"totalBytes":1,"phaseIndex":-3,"ratio":1})",
       "invalid args `phaseIndex` for command `t_scalars`: invalid value: integer `-3`, expected usize", true},
      {"t_scalars", R"({"flag":false,"days":1,"totalBytes":1,"phaseIndex":1,"ratio":"x"})",
       "invalid args `ratio` for command `t_scalars`: invalid type: string \"x\", expected f64", true},
      // Lists, string pairs.
      {"t_lists", R"({"filePaths":["a","b"],"moves":[["x","y"],["p","q"]]})", R"("a,b;x>y;p>q")", false},
      {"t_lists", R"({"filePaths":"a","moves":[]})",
       "invalid args `filePaths` for command `t_lists`: invalid type: string \"a\", expected a sequence", true},
      {"t_lists", R"({"filePaths":[],"moves":[{"from":"x","to":"y"}]})",
       "invalid args `moves` for command `t_lists`: invalid type: map, expected a tuple of size 2", true},
      {"t_lists", R"({"filePaths":[],"moves":[["x"]]})",
       "invalid args `moves` for command `t_lists`: invalid length 1, expected a tuple of size 2", true},
      {"t_lists", R"({"filePaths":[],"moves":[["x","y","z"]]})",
       "invalid args `moves` for command `t_lists`: invalid length 3, expected fewer elements in array", true},
      // Optional parameters: absent and null read as absent.
      {"t_optional", R"({})", R"("(all) 200")", false},
      {"t_optional", R"({"driveFilter":null,"limit":null})", R"("(all) 200")", false},
      {"t_optional", R"({"driveFilter":"Gig","limit":5})", R"("Gig 5")", false},
      {"t_optional", R"({"limit":"5"})",
       "invalid args `limit` for command `t_optional`: invalid type: string \"5\", expected usize", true},
      // Records as objects and as arrays of their values.
      {"t_record", R"({"item":{"path":"/a","size_bytes":1,"note":null,"other":{}},"index":2})",
       R"({"path":"/a","size_bytes":3,"note":null})", false},
      {"t_record", R"({"item":{"size_bytes":1,"path":"/a"},"index":0})", R"({"path":"/a","size_bytes":1,"note":null})",
       false},
      {"t_record", R"({"item":["/a",1,"n"],"index":0})", R"({"path":"/a","size_bytes":1,"note":"n"})", false},
      {"t_record", R"({"item":["/a",1],"index":0})",
       "invalid args `item` for command `t_record`: invalid length 2, expected struct TestItem with 3 elements", true},
      {"t_record", R"({"item":["/a",1,null,4],"index":0})",
       "invalid args `item` for command `t_record`: invalid length 4, expected fewer elements in array", true},
      {"t_record", R"({"item":{"path":"/a"},"index":0})",
       "invalid args `item` for command `t_record`: missing field `size_bytes`", true},
      {"t_record", R"({"item":null,"index":0})",
       "invalid args `item` for command `t_record`: invalid type: null, expected struct TestItem", true},
      {"t_record", R"({"index":"bad","item":"bad"})",
       "invalid args `item` for command `t_record`: invalid type: string \"bad\", expected struct TestItem", true},
      {"t_records", R"({"items":[{"path":"/a","size_bytes":1},["/b",2,null]]})", "2", false},
      {"t_records", R"({"items":[{"path":"/a","size_bytes":1},{"path":"/b"}]})",
       "invalid args `items` for command `t_records`: missing field `size_bytes`", true},
      // A command without parameters drops whatever it was sent.
      {"t_none", R"({"anything":1})", "null", false},
      {"t_none", "not json at all", "null", false},
      {"t_none", "[]", "null", false},
  };
  for (const DecodingCase& test_case : cases) {
    SCOPED_TRACE(fmt::format("{} {}", test_case.command, test_case.args));
    auto answer = harness_.call_json(test_case.command, test_case.args);
    // The harness returns nullopt only when the dispatcher does not take the name, so this
    // assertion fails if a row lost its binding.
    ASSERT_TRUE(answer.has_value());
    if (test_case.rejected) {
      EXPECT_ERR(*answer, test_case.answer);
    } else {
      // The double dereference unwraps the optional and then the Result, reaching the JSON text of
      // the answer.
      ASSERT_OK(*answer);
      EXPECT_EQ(**answer, test_case.answer);
    }
  }
}

// A bytes payload is rejected at the first declared key, even an optional one. The text names both
// the command and the key. The tests cover only the first key of each row.
TEST_F(ArgumentDecodingTest, BytePayloadFailsOnTheFirstKeyEvenWhenOptional) {
  const struct {
    const char* command;
    const char* rejection;
  } cases[] = {
      {"t_two_strings",
       "invalid args `scanId` for command `t_two_strings`: command t_two_strings expected a value for key scanId but "
       "the IPC call used a bytes payload"},
      {"t_optional",
       "invalid args `driveFilter` for command `t_optional`: command t_optional expected a value for key driveFilter "
       "but the IPC call used a bytes payload"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.command);
    auto answer = harness_.call(test_case.command, BytesPayload{"\x01\x02"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_ERR(*answer, test_case.rejection);
  }
  // t_none has no key to fail on, so the same kind of payload answers "null".
  auto none = harness_.call("t_none", BytesPayload{"\x01"});
  ASSERT_TRUE(none.has_value());
  ASSERT_OK(*none);
  EXPECT_EQ(**none, "null");
}

// Truncated JSON must still be rejected rather than left unanswered, and with a non-empty message.
TEST_F(ArgumentDecodingTest, ArgumentsThatAreNotJsonAreRejectedWithTheReadersMessage) {
  auto answer = harness_.call_json("t_two_strings", "{\"scanId\":");
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->has_value());
  EXPECT_FALSE(answer->error().empty());
  // The message must not carry the "[json.exception" marker. The reader's wording is passed on
  // without that tag.
  EXPECT_EQ(answer->error().find("[json.exception"), std::string::npos) << answer->error();
}

}  // namespace
}  // namespace velmaris::ipc
