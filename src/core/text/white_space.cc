#include "core/text/white_space.h"

#include <cstddef>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"

namespace velmaris::text {
namespace {

bool is_ascii_white_space(unsigned char byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto byte = static_cast<unsigned char>(text[begin]);
    if (byte < 0x80) {
      if (!is_ascii_white_space(byte)) break;
      ++begin;
      continue;
    }
    const DecodedCodePoint point = decode_first_code_point(text.substr(begin));
    if (!point.valid || !is_white_space(point.code_point)) break;
    begin += point.length;
  }

  std::size_t end = text.size();
  while (end > begin) {
    const auto byte = static_cast<unsigned char>(text[end - 1]);
    if (byte < 0x80) {
      if (!is_ascii_white_space(byte)) break;
      --end;
      continue;
    }
    // The last character starts at the nearest byte that is not a
    // continuation byte (a sequence has at most four bytes). A lead byte
    // always starts a new character, so this is where a forward reading
    // would start it too; the bytes up to `end` must form exactly one valid
    // sequence.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    const DecodedCodePoint point = decode_first_code_point(text.substr(start, end - start));
    if (!point.valid || point.length != end - start || !is_white_space(point.code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace velmaris::text
