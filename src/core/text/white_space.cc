#include "core/text/white_space.h"

#include <cstddef>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"

namespace velmaris::text {
namespace {

bool is_ascii_white_space(unsigned char byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

// The code point at `offset` and its length; ASCII without the decoder.
DecodedCodePoint code_point_at(std::string_view text, std::size_t offset) {
  const unsigned char byte = static_cast<unsigned char>(text[offset]);
  if (byte < 0x80) return {static_cast<char32_t>(byte), 1, true};
  return decode_first_code_point(text.substr(offset));
}

bool is_white_space(const DecodedCodePoint& point) {
  if (!point.valid) return false;
  if (point.code_point < 0x80) return is_ascii_white_space(static_cast<unsigned char>(point.code_point));
  return text::is_white_space(point.code_point);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const DecodedCodePoint point = code_point_at(text, offset);
    if (!is_white_space(point)) {
      if (begin == text.size()) begin = offset;
      end = offset + point.length;
    }
    offset += point.length;
  }
  if (begin == text.size()) return text.substr(text.size());
  return text.substr(begin, end - begin);
}

std::string_view trim_leading_white_space(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const DecodedCodePoint point = code_point_at(text, offset);
    if (!is_white_space(point)) break;
    offset += point.length;
  }
  return text.substr(offset);
}

}  // namespace velmaris::text
