/*
 * Checks the two line-level helpers the database code reads with. file_path_value finds the first
 * FilePath="..." in a line and reports its still-encoded text together with its byte offset.
 * LineSplitter cuts a byte stream into lines at line feeds, accepts the stream in pieces of any
 * size through feed, and hands over the last unterminated line on finish.
 */
#include "virtualdj/database_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmaris::virtualdj {
namespace {

// Matching is purely textual: the first literal FilePath=" wins, even inside another attribute,
// between apostrophes, or as the tail of OrigFilePath. The escaped &quot; form, spaces around '=',
// other letter case and apostrophe quoting do not match, and a value without a closing quote gives
// nullopt.
TEST(DatabaseLinesTest, TakesTheFirstFilePathValueOfALine) {
  struct Case {
    std::string line;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {R"( <Song FilePath="/Volumes/D/a.mp3" FileSize="12">)", "/Volumes/D/a.mp3"},
      {R"(<Song FilePath="/a.mp3"/><Song FilePath="/b.mp3"/>)", "/a.mp3"},
      {R"(<Song FilePath="" FileSize="1">)", ""},
      {"\t \xE3\x80\x80<Song FilePath=\"/a b.mp3\">  \r", "/a b.mp3"},
      {R"(<Song FilePath="/a.mp3)", std::nullopt},
      {R"(<Tags Comment="FilePath=&quot;/x.mp3&quot;" />)", std::nullopt},
      {R"(<Tags Comment='FilePath="/x.mp3"' />)", "/x.mp3"},
      {R"(<Song OrigFilePath="/o.mp3" FilePath="/n.mp3">)", "/o.mp3"},
      {R"(<Song FilePath = "/a.mp3">)", std::nullopt},
      {R"(<Song filepath="/a.mp3">)", std::nullopt},
      {R"(<Song FilePath='/a.mp3'>)", std::nullopt},
      {R"(<Song FilePath="/Tom &amp; Jerry.mp3">)", "/Tom &amp; Jerry.mp3"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto value = file_path_value(c.line);
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (!value) continue;
    EXPECT_EQ(value->raw, *c.value);
    // The offset indexes the value's first byte within the line, checked by cutting the line at
    // that offset.
    EXPECT_EQ(c.line.substr(value->offset, value->raw.size()), *c.value);
  }
}

// Only LF ends a line; a single CR right before it is dropped from the text and any other CR
// stays, so "a\r\r\n" gives "a\r". Text after the last LF comes out of finish with
// ends_with_line_feed false, and empty input yields no lines.
TEST(DatabaseLinesTest, CutsAtLineFeedsWithTheCarriageReturnBeforeOneInTheBreak) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, bool>> lines;
  };
  const Case cases[] = {
      {"a\nb\n", {{"a", true}, {"b", true}}},
      {"a\r\nb\r\n", {{"a", true}, {"b", true}}},
      {"a\r\nb", {{"a", true}, {"b", false}}},
      {"a\rb\r", {{"a\rb\r", false}}},
      {"a\r\r\n", {{"a\r", true}}},
      {"<Song FilePath=\"/a\"/>\r\n<Tags/>", {{"<Song FilePath=\"/a\"/>", true}, {"<Tags/>", false}}},
      {"\n\n", {{"", true}, {"", true}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    // The same lines however the text is cut into pieces.
    for (std::size_t size = 1; size <= std::max<std::size_t>(c.text.size(), 1); ++size) {
      SCOPED_TRACE(size);
      std::vector<std::pair<std::string, bool>> lines;
      const auto take = [&lines](const DatabaseLine& line) {
        lines.emplace_back(std::string(line.text), line.ends_with_line_feed);
      };
      LineSplitter cut;
      for (std::size_t at = 0; at < c.text.size(); at += size)
        cut.feed(std::string_view(c.text).substr(at, size), take);
      cut.finish(take);
      EXPECT_EQ(lines, c.lines);
    }
  }
}

}  // namespace
}  // namespace velmaris::virtualdj
