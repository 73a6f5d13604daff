/*
 * Tests parse, which reads text into a Value. A Value keeps signed and unsigned integers apart
 * from floats, keeps every object member in document order (repeated keys included), and holds
 * string escapes already decoded. Values compare by kind and by content, so 1 and 1.0 differ and
 * so does member order. Failures return the parser's message without its prefix. Nesting past
 * kMaxDepth fails before the stack is exhausted.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/json/codec.h"
#include "core/json/value.h"
#include "support/assert_ok.h"

namespace velmaris::json {
namespace {

// Integers that fit u64 become unsigned and negatives that fit i64 become signed. Anything outside
// both ranges falls back to float: 18446744073709551616 is one past UINT64_MAX, and
// -9223372036854775809 is one below INT64_MIN. "-0" counts as unsigned.
TEST(ParseTest, NumbersKeepTheirKind) {
  const struct {
    const char* text;
    Value::Kind kind;
  } cases[] = {
      {"0", Value::Kind::kUnsigned},
      {"-0", Value::Kind::kUnsigned},
      {"18446744073709551615", Value::Kind::kUnsigned},
      {"-1", Value::Kind::kSigned},
      {"-9223372036854775808", Value::Kind::kSigned},
      {"1.0", Value::Kind::kFloat},
      {"1e2", Value::Kind::kFloat},
      {"18446744073709551616", Value::Kind::kFloat},
      {"-9223372036854775809", Value::Kind::kFloat},
      {"true", Value::Kind::kBool},
      {"null", Value::Kind::kNull},
      {R"("x")", Value::Kind::kString},
      {" [ ] ", Value::Kind::kArray},
      {"{}", Value::Kind::kObject},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    Result<Value> value = parse(test_case.text);
    ASSERT_OK(value);
    EXPECT_EQ(value->kind(), test_case.kind);
  }
  // These dereference the Result without checking it, relying on each text being valid.
  EXPECT_EQ(parse("-5")->as_signed(), -5);
  EXPECT_EQ(parse("18446744073709551615")->as_unsigned(), UINT64_MAX);
  EXPECT_EQ(parse("1.5")->as_float(), 1.5);
}

TEST(ParseTest, KeepsEveryMemberInDocumentOrder) {
  // The key "b" appears twice, at member positions 0 and 2.
  Result<Value> value = parse(R"({"b":1,"a":{"x":[true,null]},"b":"two","c":3})");
  ASSERT_OK(value);
  // Written back as it was read, the repeated key included.
  EXPECT_EQ(write_compact(*value), R"({"b":1,"a":{"x":[true,null]},"b":"two","c":3})");
  const Value::Object& members = value->as_object();
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].key, "b");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[2].key, "b");
  EXPECT_EQ(members[3].key, "c");
  // find() takes the last occurrence.
  ASSERT_NE(value->find("b"), nullptr);
  // find scans for the last member named "b", so it yields "two" rather than 1.
  EXPECT_EQ(*value->find("b"), Value("two"));
  EXPECT_EQ(value->find("missing"), nullptr);
  EXPECT_EQ(value->find("a")->find("x")->as_array().size(), 2u);
  // find on a value that is not an object yields nullptr rather than failing.
  EXPECT_EQ(Value(5).find("b"), nullptr);
  // Moving a member's content out leaves the rest in place.
  Result<std::string> moved = read<std::string>(std::move(*value->find("b")));
  ASSERT_OK(moved);
  EXPECT_EQ(*moved, "two");
  // Member 0 is the first "b". Only the later one, which find returned, was moved from.
  EXPECT_EQ(value->as_object()[0].value, Value(1));
}

TEST(ParseTest, StringsAreDecoded) {
  Result<Value> value = parse(R"(["a\"b\\c\/\n\u00e9\ud83c\udfa4"])");
  ASSERT_OK(value);
  EXPECT_EQ(value->as_array()[0].as_string(), "a\"b\\c/\n\xC3\xA9\xF0\x9F\x8E\xA4");
}

// Messages are compared whole, so line and column (counted from 1) are part of the contract. For
// "[1,]" the column is 4, at the ']'.
TEST(ParseTest, FailsWithTheParsersMessageWithoutItsPrefix) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal"},
      {"{\"a\":1} x",
       "parse error at line 1, column 9: syntax error while parsing value - invalid literal; last "
       "read: '1} x'; expected end of input"},
      {"{\"scanId\":",
       "parse error at line 1, column 11: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"[1,]",
       "parse error at line 1, column 4: syntax error while parsing value - unexpected ']'; expected '[', "
       "'{', or a literal"},
      {"1e400", "number overflow parsing '1e400'"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    EXPECT_ERR(parse(test_case.text), test_case.message);
  }
  // Invalid UTF-8 inside a string is refused.
  Result<Value> latin1 = parse("[\"Caf\xE9\"]");
  ASSERT_FALSE(latin1.has_value());
  // Only this substring is checked, so the rest of the message may vary.
  EXPECT_NE(latin1.error().find("ill-formed UTF-8"), std::string::npos) << latin1.error();
}

TEST(ParseTest, RefusesNestingDeeperThanTheLimit) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_OK(parse(nested(kMaxDepth)));
  // kMaxDepth levels pass and one more fails, so the limit itself is allowed.
  EXPECT_ERR(parse(nested(kMaxDepth + 1)), "recursion limit exceeded");
  // A hostile document does not exhaust the stack.
  EXPECT_ERR(parse(nested(1000000)), "recursion limit exceeded");
}

TEST(ParseTest, ValuesCompareByKindAndContent) {
  EXPECT_EQ(*parse(R"({"a":[1,"x"]})"), Value(Value::Object{{"a", Value(Value::Array{Value(1), Value("x")})}}));
  // An unsigned 1 and a float 1.0 differ by kind even though they are numerically equal.
  EXPECT_NE(*parse("1"), *parse("1.0"));
  // Objects compare as ordered member lists, so the same pairs in another order are unequal.
  EXPECT_NE(*parse(R"({"a":1,"b":2})"), *parse(R"({"b":2,"a":1})"));
  // As an int, -0 is plain 0, and it must be stored as unsigned. Only an explicit int64_t picks
  // the signed kind, as the next line shows with -1.
  EXPECT_EQ(Value(-0).kind(), Value::Kind::kUnsigned);
  EXPECT_EQ(Value(std::int64_t{-1}).kind(), Value::Kind::kSigned);
}

}  // namespace
}  // namespace velmaris::json
