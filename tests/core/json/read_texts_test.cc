// The reader's error texts, over a realistic nested record: each case edits
// one spot of a valid document and expects the exact message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "analysis_records.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"

namespace velmaris::json::testing {
namespace {

using Step = std::variant<std::string_view, std::size_t>;

// The last member named `key` (the one a reader uses), or the element.
Value& at(Value& value, const Step& step) {
  // An index step picks the element. A key step walks the members from the back, so with a
  // repeated key the edit lands on the member a reader would use.
  if (const auto* index = std::get_if<std::size_t>(&step)) return value.as_array().at(*index);
  const std::string_view key = std::get<std::string_view>(step);
  auto& members = value.as_object();
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->key == key) return it->value;
  }
  // On a missing key the test records a failure but still returns the value itself. The caller
  // then keeps a valid reference, and the case goes on against the wrong node instead of crashing.
  ADD_FAILURE() << "no member " << key;
  return value;
}

// `base` with the value at `path` replaced, or removed when `replacement` is
// empty (the last step then names an object member).
Value edited(Value base, const std::vector<Step>& path, std::optional<Value> replacement) {
  Value* parent = &base;
  // Every step but the last is followed to reach the parent. The last step is applied to the
  // parent so that removal can work on its member list.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) parent = &at(*parent, path[i]);
  if (replacement) {
    at(*parent, path.back()) = std::move(*replacement);
  } else {
    // Removal drops every member with that key, not only the last, so a repeated key disappears
    // entirely. The last step must be a key here, or std::get throws.
    std::erase_if(parent->as_object(),
                  [&](const Member& m) { return m.key == std::get<std::string_view>(path.back()); });
  }
  // base was taken by value, so the caller's document is untouched and each case edits its own
  // copy.
  return base;
}

Value base_document() {
  // The document is full_analysis() written compactly and then parsed back, so every case edits
  // the same Value form that read sees when it comes from text.
  Result<Value> value = parse(write_compact(full_analysis()));
  EXPECT_OK(value);
  return *value;
}

// The top-level object as an array of its values, in order.
Value as_array_form(const Value& object, std::size_t count) {
  // Keeps the first count member values in document order. With 13, the last field is left out,
  // which gives the too-short array case below.
  Value::Array values;
  for (const Member& member : object.as_object()) {
    if (values.size() < count) values.push_back(member.value);
  }
  return Value(std::move(values));
}

// One table row: a document to read as an OrganizeAnalysis, and the exact error expected.
struct Case {
  const char* name;
  Value document;
  const char* error;  // nullptr: reads without error
};

// Reading stops at the first fault it meets, so each row edits exactly one spot of a valid
// document to isolate a single message.
TEST(ReadTextsTest, EachFaultGivesItsExactMessage) {
  const Value base = base_document();
  // This is the path to the first item of the first cleanup target. item_field extends it by one
  // key so a field of that nested record can be edited.
  const std::vector<Step> item = {"cleanup_targets", std::size_t{0}, "items", std::size_t{0}};
  auto item_field = [&](std::string_view key) {
    std::vector<Step> path = item;
    path.push_back(key);
    return path;
  };
  // Fourteen values in field order plus a trailing null give the array form that is one element
  // too long.
  Value::Array fifteen = as_array_form(base, 14).as_array();
  fifteen.push_back(Value(nullptr));

  // Notable rows: a missing field deep in the record is reported by name only, with no path. Whole
  // floats such as 2.0 and -0.0 are still refused for u64, while an integer is accepted for f64.
  // An array form checks its element values before its length, so [1] fails on the string type
  // before the short length. An undeclared key is skipped without its value being checked.
  const Case cases[] = {
      {"unchanged", base, nullptr},
      {"missing top-level field", edited(base, {"split_dj_sets"}, std::nullopt), "missing field `split_dj_sets`"},
      {"missing deep field has no path", edited(base, item_field("size_bytes"), std::nullopt),
       "missing field `size_bytes`"},
      {"record as null", edited(base, {"metadata_junk"}, Value(nullptr)),
       "invalid type: null, expected struct MetadataJunk"},
      {"list as object", edited(base, {"cleanup_targets"}, Value(Value::Object{})),
       "invalid type: map, expected a sequence"},
      {"u32 out of range", edited(base, {"empty_folders", std::size_t{0}, "depth"}, Value(std::uint64_t{1} << 32)),
       "invalid value: integer `4294967296`, expected u32"},
      {"u32 largest", edited(base, {"empty_folders", std::size_t{0}, "depth"}, Value(4294967295u)), nullptr},
      {"negative u64", edited(base, item_field("file_count"), Value(-1)), "invalid value: integer `-1`, expected u64"},
      {"u64 largest", edited(base, item_field("file_count"), Value(UINT64_MAX)), nullptr},
      {"float for u64", edited(base, {"metadata_junk", "total_bytes"}, Value(1.5)),
       "invalid type: floating point `1.5`, expected u64"},
      {"whole float for u64", edited(base, {"metadata_junk", "total_bytes"}, Value(2.0)),
       "invalid type: floating point `2.0`, expected u64"},
      {"huge float in exponent form", edited(base, {"metadata_junk", "total_bytes"}, Value(1e20)),
       "invalid type: floating point `1e20`, expected u64"},
      {"tiny float in exponent form", edited(base, {"metadata_junk", "total_bytes"}, Value(1e-7)),
       "invalid type: floating point `1e-7`, expected u64"},
      {"negative zero", edited(base, {"metadata_junk", "total_bytes"}, Value(-0.0)),
       "invalid type: floating point `-0.0`, expected u64"},
      {"integer for string", edited(base, item_field("path"), Value(5)),
       "invalid type: integer `5`, expected a string"},
      {"boolean for string", edited(base, {"drive_name"}, Value(true)),
       "invalid type: boolean `true`, expected a string"},
      {"string for u64, escaped",
       edited(base, item_field("size_bytes"), Value(std::string("a\"b\\c\n\r\t\0\x1b\x7f\xc2\x85é", 15))),
       "invalid type: string \"a\\\"b\\\\c\\n\\r\\t\\0\\u{1b}\\u{7f}\\u{85}é\", expected u64"},
      {"sequence for record", edited(base, {"metadata_junk"}, Value(Value::Array{})),
       "invalid length 0, expected struct MetadataJunk with 3 elements"},
      {"null element of a list", edited(base, {"cleanup_targets", std::size_t{0}}, Value(nullptr)),
       "invalid type: null, expected struct CleanupTarget"},
      {"string element of a string list",
       edited(base, {"case_collisions", std::size_t{0}, "folders", std::size_t{1}}, Value(7)),
       "invalid type: integer `7`, expected a string"},
      {"map as sequence",
       edited(base, {"mislabeled_folders", std::size_t{0}, "actual_breakdown"}, Value(Value::Array{})),
       "invalid type: sequence, expected a map"},
      {"map value of wrong kind",
       edited(base, {"mislabeled_folders", std::size_t{0}, "actual_breakdown", "audio"}, Value("7")),
       "invalid type: string \"7\", expected u64"},
      {"f64 from an integer", edited(base, {"misspelled_folders", std::size_t{0}, "confidence"}, Value(1)), nullptr},
      {"f64 from a string", edited(base, {"misspelled_folders", std::size_t{0}, "confidence"}, Value("1")),
       "invalid type: string \"1\", expected f64"},
      {"f64 from null", edited(base, {"misspelled_folders", std::size_t{0}, "confidence"}, Value(nullptr)),
       "invalid type: null, expected f64"},
      {"undeclared key ignored, value unchecked",
       edited(base, {"metadata_junk"},
              Value(Value::Object{{"extra", Value(Value::Object{{"x", Value(nullptr)}})},
                                  {"total_files", Value(1)},
                                  {"total_bytes", Value(2)},
                                  {"by_folder", Value(Value::Array{})}})),
       nullptr},
      {"nested record in array form", edited(base, item, Value(Value::Array{Value("/p"), Value(1), Value(2)})),
       nullptr},
      {"nested array form too short", edited(base, item, Value(Value::Array{Value("/p"), Value(1)})),
       "invalid length 2, expected struct CleanupItem with 3 elements"},
      {"nested array form checks values before length", edited(base, item, Value(Value::Array{Value(1)})),
       "invalid type: integer `1`, expected a string"},
      {"top level as array of 14", as_array_form(base, 14), nullptr},
      {"top level as array of 13", as_array_form(base, 13),
       "invalid length 13, expected struct OrganizeAnalysis with 14 elements"},
      {"top level as array of 15", Value(fifteen), "invalid length 15, expected fewer elements in array"},
      {"top level as string", Value("analysis"), "invalid type: string \"analysis\", expected struct OrganizeAnalysis"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Result<OrganizeAnalysis> read_back = read<OrganizeAnalysis>(test_case.document);
    // A null error means the read must succeed; otherwise the whole message must match.
    if (test_case.error == nullptr) {
      EXPECT_OK(read_back);
    } else {
      EXPECT_ERR(read_back, test_case.error);
    }
  }
}

// A two-field record, small enough to show the order in which faults are found. The struct and its
// VELMARIS_RECORD list give the fields in the same order, first then second, and that order
// governs missing-field reports and the array form.
struct Pair {
  std::string first;
  std::uint64_t second = 0;
};
VELMARIS_RECORD(Pair, first, second);

// Member faults are found while walking the text, so whichever wrong member comes earlier is
// reported. Missing fields are checked only after every present member has passed. Keys must match
// exactly: "First" does not count as "first", and the unknown "first " is ignored. In array form,
// a short array reports its length and a long one says fewer elements were expected. Element types
// are checked before length, as [1,1,2] shows.
TEST(ReadTextsTest, FirstFaultInDocumentOrderThenMissingFieldsInDeclarationOrder) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      // Both members are wrong: the one that comes first in the text is reported.
      {R"({"second":"x","first":1})", "invalid type: string \"x\", expected u64"},
      {R"({"first":1,"second":"x"})", "invalid type: integer `1`, expected a string"},
      // A wrong present member is reported before an absent one.
      {R"({"second":"x"})", "invalid type: string \"x\", expected u64"},
      // Absent members in declaration order.
      {R"({})", "missing field `first`"},
      {R"({"second":1})", "missing field `first`"},
      {R"({"first":"a"})", "missing field `second`"},
      // Keys are matched exactly.
      {R"({"First":"a","second":1})", "missing field `first`"},
      {R"({"first":"a","second":1,"first ":0})", nullptr},
      // Array form: exact, short, long, single element wording.
      {R"(["a",1])", nullptr},
      {R"(["a"])", "invalid length 1, expected struct Pair with 2 elements"},
      {R"([])", "invalid length 0, expected struct Pair with 2 elements"},
      {R"(["a",1,2])", "invalid length 3, expected fewer elements in array"},
      {R"([1,1,2])", "invalid type: integer `1`, expected a string"},
      {"5", "invalid type: integer `5`, expected struct Pair"},
      {"true", "invalid type: boolean `true`, expected struct Pair"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    Result<Pair> read_back = read_text<Pair>(test_case.text);
    if (test_case.error == nullptr) {
      EXPECT_OK(read_back);
    } else {
      EXPECT_ERR(read_back, test_case.error);
    }
  }
}

// Reads `text` as a T, keeping only the outcome.
template <class T>
Status read_as(std::string_view text) {
  // Collapses Result<T> into a Status, so readers of different T share one function-pointer type
  // in the table below.
  Result<T> value = read_text<T>(text);
  if (!value) return Err(value.error());
  return Ok();
}

// 18446744073709551616 parses as a float, so the u64 row reports a floating-point type with its
// shortest digits rather than an integer out of range. 9223372036854775808 still parses as an
// integer, so the i64 row reports it as an integer value. Floats are refused for usize even when
// whole (1e3 is shown as 1000.0), but integers read into f64. An optional reports the kind it
// wraps, and std::nullptr_t accepts only null, which is named unit.
TEST(ReadTextsTest, ScalarKindsNameWhatTheyExpect) {
  using StringPairs = std::vector<std::pair<std::string, std::string>>;
  using Triple = std::tuple<std::string, std::string, std::string>;
  const struct {
    std::string_view text;
    Status (*read)(std::string_view);
    const char* error;
  } cases[] = {
      {"-1", &read_as<std::uint32_t>, "invalid value: integer `-1`, expected u32"},
      {"4294967295", &read_as<std::uint32_t>, nullptr},
      {"18446744073709551615", &read_as<std::uint64_t>, nullptr},
      {"18446744073709551616", &read_as<std::uint64_t>,
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {"-9223372036854775808", &read_as<std::int64_t>, nullptr},
      {"-9223372036854775809", &read_as<std::int64_t>,
       "invalid type: floating point `-9.223372036854776e18`, expected i64"},
      {"9223372036854775808", &read_as<std::int64_t>, "invalid value: integer `9223372036854775808`, expected i64"},
      {"2147483648", &read_as<std::int32_t>, "invalid value: integer `2147483648`, expected i32"},
      {"-2147483649", &read_as<std::int32_t>, "invalid value: integer `-2147483649`, expected i32"},
      {"-2147483648", &read_as<std::int32_t>, nullptr},
      {"-3", &read_as<Usize>, "invalid value: integer `-3`, expected usize"},
      {"1e3", &read_as<Usize>, "invalid type: floating point `1000.0`, expected usize"},
      {"1", &read_as<bool>, "invalid type: integer `1`, expected a boolean"},
      {"null", &read_as<bool>, "invalid type: null, expected a boolean"},
      {"-7", &read_as<double>, nullptr},
      {"{}", &read_as<double>, "invalid type: map, expected f64"},
      {"[]", &read_as<std::string>, "invalid type: sequence, expected a string"},
      {R"("x")", &read_as<std::vector<std::string>>, "invalid type: string \"x\", expected a sequence"},
      {R"(["x",null])", &read_as<std::vector<std::string>>, "invalid type: null, expected a string"},
      {R"({"a":1})", &read_as<std::vector<std::string>>, "invalid type: map, expected a sequence"},
      {R"([1])", &read_as<std::map<std::string, std::uint64_t>>, "invalid type: sequence, expected a map"},
      {R"({"a":-1})", &read_as<std::map<std::string, std::uint64_t>>, "invalid value: integer `-1`, expected u64"},
      {"null", &read_as<std::optional<std::uint64_t>>, nullptr},
      {R"("5")", &read_as<std::optional<Usize>>, "invalid type: string \"5\", expected usize"},
      {R"([["x","y"],{"from":"x"}])", &read_as<StringPairs>, "invalid type: map, expected a tuple of size 2"},
      {R"([["x"]])", &read_as<StringPairs>, "invalid length 1, expected a tuple of size 2"},
      {R"([["x","y","z"]])", &read_as<StringPairs>, "invalid length 3, expected fewer elements in array"},
      {R"([["x",2]])", &read_as<StringPairs>, "invalid type: integer `2`, expected a string"},
      {R"("x")", &read_as<Triple>, "invalid type: string \"x\", expected a tuple of size 3"},
      {R"(["a"])", &read_as<Triple>, "invalid length 1, expected a tuple of size 3"},
      {"null", &read_as<std::nullptr_t>, nullptr},
      {"0", &read_as<std::nullptr_t>, "invalid type: integer `0`, expected unit"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    if (test_case.error == nullptr) {
      EXPECT_OK(test_case.read(test_case.text));
    } else {
      EXPECT_ERR(test_case.read(test_case.text), test_case.error);
    }
  }
}

// These are the names used after "expected" in messages: primitives by width, containers by shape,
// and records as "struct" plus their name. An optional takes the name of the type inside it.
TEST(ReadTextsTest, ExpectedNamesOfTheKinds) {
  EXPECT_EQ(expected_name<std::string>(), "a string");
  EXPECT_EQ(expected_name<bool>(), "a boolean");
  EXPECT_EQ(expected_name<std::uint32_t>(), "u32");
  EXPECT_EQ(expected_name<std::uint64_t>(), "u64");
  EXPECT_EQ(expected_name<Usize>(), "usize");
  EXPECT_EQ(expected_name<double>(), "f64");
  EXPECT_EQ(expected_name<std::optional<std::uint64_t>>(), "u64");
  EXPECT_EQ(expected_name<std::vector<Pair>>(), "a sequence");
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((expected_name<std::map<std::string, std::uint64_t>>()), "a map");
  EXPECT_EQ((expected_name<std::pair<std::string, std::string>>()), "a tuple of size 2");
  EXPECT_EQ(expected_name<OrganizeAnalysis>(), "struct OrganizeAnalysis");
}

}  // namespace
}  // namespace velmaris::json::testing
