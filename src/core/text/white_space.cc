#include "core/text/white_space.h"

#include <cstddef>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"

namespace velmaris::text {
namespace {

bool is_ascii_white_space(unsigned char byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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
  text = trim_leading_white_space(text);
  std::size_t end = text.size();
  while (end > 0) {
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
    while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    const DecodedCodePoint point = decode_first_code_point(text.substr(start, end - start));
    if (point.length != end - start || !is_white_space(point)) break;
    end = start;
  }
  return text.substr(0, end);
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

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t word_start = 0;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const DecodedCodePoint point = code_point_at(text, offset);
    if (is_white_space(point)) {
      if (offset > word_start) words.push_back(text.substr(word_start, offset - word_start));
      word_start = offset + point.length;
    }
    offset += point.length;
  }
  if (text.size() > word_start) words.push_back(text.substr(word_start));
  return words;
}

std::string collapse_white_space(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  for (const std::string_view word : split_white_space(text)) {
    if (!collapsed.empty()) collapsed.push_back(' ');
    collapsed.append(word);
  }
  return collapsed;
}

}  // namespace velmaris::text
