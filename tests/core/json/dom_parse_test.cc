/*
 * Checks parse_dom, which builds an nlohmann::json tree from text. Up to kMaxDepth its result must
 * equal nlohmann::json::parse on the same text. Past that depth it must fail with "recursion limit
 * exceeded" instead of recursing further. Other syntax errors must carry nlohmann's own exception
 * text unchanged.
 */
#include "core/json/dom_parse.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/value.h"
#include "support/assert_ok.h"

namespace velmaris::json {
namespace {

// Depth 3 gives "[[[]]]": depth opening brackets, then as many closing ones, so the innermost
// empty array sits at exactly that depth.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Depth 2 gives {"a":{"a":1}}: each level adds one object whose only member holds the next level,
// and the innermost value is the number 1.
std::string nested_objects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"a":)";
  text += "1";
  return text + std::string(depth, '}');
}

TEST(DomParseTest, ReadsAsNlohmannDoesWithinTheDepthLimit) {
  for (const std::string& text : {std::string(R"({"path":"file:///a b","n":[1,-2,3.5,null,true]})"),
                                  nested_arrays(kMaxDepth), nested_objects(kMaxDepth), std::string(" \"x\" ")}) {
    SCOPED_TRACE(text.substr(0, 40));
    Result<nlohmann::json> parsed = parse_dom(text);
    ASSERT_OK(parsed);
    EXPECT_EQ(*parsed, nlohmann::json::parse(text));
  }
}

TEST(DomParseTest, RefusesNestingPastTheLimitWithoutExhaustingTheStack) {
  // Some inputs are far past the limit, one being a million unclosed brackets, so the depth check
  // must fire before the parser reaches the end of the text or runs out of stack.
  for (const std::string& text : {nested_arrays(kMaxDepth + 1), nested_objects(kMaxDepth + 1), nested_arrays(200'000),
                                  std::string(1'000'000, '[')}) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_ERR(parse_dom(text), "recursion limit exceeded");
  }
}

TEST(DomParseTest, ParseErrorsKeepNlohmannsText) {
  for (const std::string text : {"{not json", "", "[1,]", "1 2"}) {
    SCOPED_TRACE(text);
    std::string expected;
    try {
      const nlohmann::json ignored = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
      expected = error.what();
    }
    // Makes sure nlohmann really rejects each input, so the comparison below is always against a
    // real message.
    ASSERT_FALSE(expected.empty());
    EXPECT_ERR(parse_dom(text), expected);
  }
}

}  // namespace
}  // namespace velmaris::json
