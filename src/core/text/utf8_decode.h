#pragma once

// Step-by-step UTF-8 decoding, for code that looks at the code points of a
// text (the Unicode predicates in core/text/unicode.h take one code point).
// Invalid input never stops the decoder: each maximal invalid subpart (the
// longest prefix of a well-formed sequence, or one byte when none fits) reads
// as one U+FFFD, the same rule as utf8_lossy.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmaris::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

struct DecodedCodePoint {
  char32_t code_point;  // U+FFFD when !valid
  std::size_t length;   // bytes consumed, at least 1
  bool valid;           // false for a maximal invalid subpart
};

// Decodes the sequence at the start of `bytes`.
// REQUIRES: !bytes.empty().
DecodedCodePoint decode_first_code_point(std::string_view bytes);

// All code points of `bytes`, each maximal invalid subpart as one U+FFFD.
std::u32string decode_utf8(std::string_view bytes);

// Appends the UTF-8 form of `code_point`; a value that is not a Unicode scalar
// value (a surrogate, or above U+10FFFF) is appended as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace velmaris::text
