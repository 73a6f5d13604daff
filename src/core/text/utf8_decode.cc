/*
 * Decodes UTF-8 by hand against the well-formed byte ranges and encodes it back. decode_utf8
 * drives decode_first_code_point along the text. Each call consumes either one valid sequence or
 * one maximal invalid subpart, so every byte is used exactly once and decoding always reaches the
 * end.
 */
#include "core/text/utf8_decode.h"

namespace velmaris::text {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

DecodedCodePoint decode_first_code_point(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1, true};

  // The well-formed sequences (Unicode, table 3-7): the lead byte fixes the
  // length and the range of the second byte; later bytes are 80..BF.
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;   // no overlong forms
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so they make up a one-byte
    // subpart.
    return {kReplacementCharacter, 1, false};
  }

  for (std::size_t i = 1; i < length; ++i) {
    // A truncated or broken sequence consumes only the i bytes that fitted. For E0 A0 41, the
    // result is {U+FFFD, 2}, and 41 then decodes as "A".
    if (i >= bytes.size()) return {kReplacementCharacter, i, false};
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const bool fits = i == 1 ? byte >= second_low && byte <= second_high : is_continuation(byte);
    if (!fits) return {kReplacementCharacter, i, false};
    // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = U+00E9.
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, length, true};
}

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string code_points;
  // Each code point consumes at least one byte, so the byte count bounds the result's size.
  code_points.reserve(bytes.size());
  while (!bytes.empty()) {
    const DecodedCodePoint decoded = decode_first_code_point(bytes);
    code_points.push_back(decoded.code_point);
    bytes.remove_prefix(decoded.length);
  }
  return code_points;
}

void append_utf8(std::string& out, char32_t code_point) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    code_point = kReplacementCharacter;
  }
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    // U+00E9 gives C0|3 = C3, then 80|29 = A9.
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace velmaris::text
