#pragma once

// Checks that a byte stream read in pieces is well-formed UTF-8, without
// holding more than the three bytes of a sequence split between two pieces.

#include <array>
#include <cstddef>
#include <string_view>

namespace velmaris::text {

class Utf8StreamCheck {
 public:
  // Takes the next piece of the stream. Returns false once the stream so far
  // is known not to be UTF-8 (and on every call after that).
  bool add(std::string_view piece);
  // Whether the whole stream, ended here, is well-formed UTF-8 (the same rule
  // as is_valid_utf8).
  bool finish();

  bool failed() const { return failed_; }

 private:
  std::array<char, 4> carry_{};  // the start of a sequence the last piece cut
  std::size_t carried_ = 0;
  bool failed_ = false;
};

}  // namespace velmaris::text
