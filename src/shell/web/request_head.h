#pragma once

// Where a request's head ends, found over its bytes as they arrive, within
// the bounds velmaris-web sets, before any parser sees them. The parser that
// reads the head then (Beast's) is strict in everything but obs-fold, which
// it would join into the value before it; this scan refuses that here, in
// the head and in a chunked body's trailer alike.

#include <cstddef>
#include <string_view>

namespace velmaris::shell::web {

// The longest request target read: a page's largest is a folder path of
// 4,095 bytes (PATH_MAX - 1), each byte percent-encoded as three, in
// /browse/mkdir?path=…&name=… with a 255-byte name encoded likewise: 13,075
// bytes.
inline constexpr std::size_t kMaxRequestTarget = 16 * 1024;
// The most a request line takes besides its target: a method, two spaces,
// "HTTP/1.1" and CRLF.
inline constexpr std::size_t kRequestLineSlack = 64;
// The longest head read (request line, fields and the blank line): the
// longest target, and 48 KiB for the fields a browser sends (its own, about
// 1 KiB, and the cookies other local programs set for 127.0.0.1, which a
// browser sends to every port; 4 KiB each at most).
inline constexpr std::size_t kMaxRequestHead = 64 * 1024;

struct HeadScan {
  enum class State {
    kIncomplete,  // no end yet, and within the bounds: read more
    kComplete,    // the head is `length` bytes, its blank line included
    kRefused,     // answer `status` and close: 414 a target past its bound, 431 fields past theirs, 400 otherwise
  };
  State state = State::kIncomplete;
  std::size_t length = 0;
  int status = 0;
};

// Scans one request's head. Each call is given everything received of the
// request so far (the same start, more bytes each time) and scans only what
// it has not seen, so a head sent a byte at a time costs no more than one
// sent whole. It never asks for more than kMaxRequestHead bytes (nor for
// more than the longest request line before that line has ended).
class RequestHeadScanner {
 public:
  HeadScan scan(std::string_view received);
  // For the next request on the connection.
  void reset() { *this = RequestHeadScanner(); }

 private:
  std::size_t scanned_ = 0;
  std::size_t line_end_ = std::string_view::npos;  // where the request line's CRLF starts
};

// True when a field section (a head's or a trailer's lines, each ended by
// CRLF) holds a line that begins with a space or tab: obs-fold, or
// whitespace before the first field. The section ends at its blank line;
// nothing after it is looked at.
bool has_folded_line(std::string_view field_lines);

// The trailer's lines of a chunked body's last chunk: `last_chunk` starts at
// the last chunk's size (after the CRLF that ends the chunk before it, if
// any) and holds its whole trailer and the blank line that ends it, and
// whatever was received after that. Empty when no CRLF ends the size line.
std::string_view trailer_lines(std::string_view last_chunk);

}  // namespace velmaris::shell::web
