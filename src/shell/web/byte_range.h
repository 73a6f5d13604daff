#pragma once

// What a request's Range header asks of a body of known size, as velmaris-web
// answers it: one range is served as a part, cut at the body's end; anything
// else that is no single range is answered with the whole body, which HTTP
// lets a server do with any Range.

#include <cstdint>
#include <string_view>

namespace velmaris::shell::web {

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t length = 0;  // at least 1

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class RangeAnswer {
  kWhole,          // 200 with the whole body
  kPart,           // 206 with SelectedRange::part
  kUnsatisfiable,  // 416 with "Content-Range: bytes */size"
};

struct SelectedRange {
  RangeAnswer answer = RangeAnswer::kWhole;
  ByteRange part;  // set for kPart only

  friend bool operator==(const SelectedRange&, const SelectedRange&) = default;
};

// `range` is the Range header's value (empty: no header), `size` the body's
// length. kPart for one range ("bytes=" in any letter case) whose first byte
// lies inside the body: "a-b" with b cut at the last byte, "a-" to the end,
// "-n" for the last n bytes (all of them when the body is shorter).
// kUnsatisfiable for one range starting at or past the end ("a-", "a-b" with
// a >= size), or "-0". kWhole for no header, another unit, a value that is
// not a byte range (also "a-b" with b < a), several ranges, and "-n" of an
// empty body (no part of which a 206 could name). Numbers too large for 64
// bits count as the largest.
SelectedRange select_byte_range(std::string_view range, std::uint64_t size);

}  // namespace velmaris::shell::web
