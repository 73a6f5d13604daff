/*
 * Checks RequestHeadScanner, which looks at the bytes a connection has received so far and says
 * whether a request head is complete and how long it is, still incomplete, or refused with an HTTP
 * status. It also checks trailer_lines and has_folded_line, which pick out a chunked body's
 * trailer and find a folded line in it. The scanner is driven with the whole input and with every
 * growing prefix, so its answer must not depend on how the bytes arrived.
 */
#include "shell/web/request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace velmaris::shell::web {
namespace {

using State = HeadScan::State;

// A length covers the head through its blank line: "GET / HTTP/1.1\r\n" is 16 bytes, and adding
// "Host: a\r\n\r\n" gives 16 + 11 = 27. For the longest target, "GET " and " HTTP/1.1\r\n\r\n" add
// 4 + 13 = 17 bytes. A target past kMaxRequestTarget is 414, fields that fill kMaxRequestHead are
// 431, and a line that can never be well formed is 400. The last case is 3 + 4 + 7 bytes short of
// the bound plus the line, so it ends exactly at kMaxRequestHead.
TEST(RequestHeadScannerTest, FindsTheEndOfAHeadOrRefusesItWithinTheBounds) {
  const std::string line = "GET / HTTP/1.1\r\n";
  const std::string longest_target = "/" + std::string(kMaxRequestTarget - 1, 'a');
  const struct {
    const char* label;
    std::string received;
    State state;
    int status;
    std::size_t length;
  } cases[] = {
      {"a whole head", line + "Host: a\r\n\r\n", State::kComplete, 0, line.size() + 11},
      {"no fields", line + "\r\n", State::kComplete, 0, line.size() + 2},
      {"a pipelined request after it", line + "\r\n" + line, State::kComplete, 0, line.size() + 2},
      {"not ended yet", line + "Host: a\r\n", State::kIncomplete, 0, 0},
      {"the request line not ended yet", "GET /abc", State::kIncomplete, 0, 0},
      {"an obs-fold", line + "X-A: b\r\n Content-Length: 5\r\n\r\n", State::kRefused, 400, 0},
      {"a tab-folded line", line + "X-A: b\r\n\tc\r\n\r\n", State::kRefused, 400, 0},
      {"whitespace before the first field", line + " Host: a\r\n\r\n", State::kRefused, 400, 0},
      {"the longest target", "GET " + longest_target + " HTTP/1.1\r\n\r\n", State::kComplete, 0,
       longest_target.size() + 17},
      {"a target one past it", "GET " + longest_target + "a HTTP/1.1\r\n\r\n", State::kRefused, 414, 0},
      {"a target that never ends", "GET /" + std::string(kMaxRequestTarget + 100, 'a'), State::kRefused, 414, 0},
      {"a request line without spaces", std::string(kMaxRequestTarget + 100, 'A'), State::kRefused, 400, 0},
      {"a version that never ends", "GET / HTTP/1.1" + std::string(kMaxRequestTarget + 100, '1'), State::kRefused,
       400, 0},
      {"fields that never end", line + std::string(kMaxRequestHead - line.size(), 'a'), State::kRefused, 431, 0},
      {"fields just within the bound", line + "X: " + std::string(kMaxRequestHead - line.size() - 7, 'a') + "\r\n\r\n",
       State::kComplete, 0, kMaxRequestHead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Whole, and a byte at a time (each call seeing everything so far).
    for (const bool bytewise : {false, true}) {
      // A fresh scanner for each pass, so nothing one pass leaves behind can change the other.
      RequestHeadScanner scanner;
      HeadScan scan;
      if (bytewise) {
        for (std::size_t end = 1; end <= c.received.size(); ++end) {
          // Each call gets every byte up to end, not only the new one; the loop stops at the first
          // answer that is not kIncomplete.
          scan = scanner.scan(std::string_view(c.received).substr(0, end));
          if (scan.state != State::kIncomplete) break;
        }
      } else {
        scan = scanner.scan(c.received);
      }
      EXPECT_EQ(scan.state, c.state);
      EXPECT_EQ(scan.status, c.status);
      EXPECT_EQ(scan.length, c.length);
    }
  }
}

TEST(RequestHeadScannerTest, AFoldedTrailerLineIsFound) {
  // The trailer runs from after the last-chunk line (extensions allowed) to its first blank line,
  // and only those lines are searched for a leading space or tab.
  EXPECT_FALSE(has_folded_line(trailer_lines("0\r\n\r\n")));
  EXPECT_FALSE(has_folded_line(trailer_lines("0;x=y\r\nX-T: 1\r\nX-U: 2\r\n\r\n")));
  EXPECT_TRUE(has_folded_line(trailer_lines("0\r\nX-T: 1\r\n 2\r\n\r\n")));
  EXPECT_TRUE(has_folded_line(trailer_lines("0\r\n\tX-T: 1\r\n\r\n")));
  // A next request received with it, whose body has indented lines, is not
  // part of the trailer.
  EXPECT_FALSE(has_folded_line(trailer_lines("0\r\n\r\nPOST / HTTP/1.1\r\nContent-Length: 6\r\n\r\n{\r\n  }")));
  // The indented line after the blank line lies past the trailer's end, so it is not counted.
  EXPECT_FALSE(has_folded_line(trailer_lines("0\r\nX-T: 1\r\n\r\n \r\n")));
  // While the last-chunk line has not ended there is no trailer yet, so the result is empty.
  EXPECT_EQ(trailer_lines("0"), "");
}

}  // namespace
}  // namespace velmaris::shell::web
