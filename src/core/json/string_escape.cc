#include "core/json/string_escape.h"

#include <cstdint>

namespace velmaris::json {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kHex[] = "0123456789abcdef";

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes the fast path of append_json_string cannot copy as they are.
constexpr bool needs_attention(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
}

struct AttentionTable {
  bool flag[256];
  constexpr AttentionTable() : flag() {
    for (int i = 0; i < 256; ++i) flag[i] = needs_attention(static_cast<unsigned char>(i));
  }
};
constexpr AttentionTable kAttention;

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t* invalid_length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // no overlong forms
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    *invalid_length = 1;
    return 0;
  }
  if (text.size() < 2 || byte(1) < second_low || byte(1) > second_high) {
    *invalid_length = 1;
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (i >= text.size() || !is_continuation(byte(i))) {
      *invalid_length = i;
      return 0;
    }
  }
  return length;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run_start = i;
    while (i < text.size() && !kAttention.flag[static_cast<unsigned char>(text[i])]) ++i;
    out.append(text.data() + run_start, i - run_start);
    if (i == text.size()) break;
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      std::size_t invalid = 0;
      const std::size_t length = utf8_sequence_length(text.substr(i), &invalid);
      if (length == 0) {
        out += kReplacement;
        i += invalid;
      } else {
        out.append(text.data() + i, length);
        i += length;
      }
      continue;
    }
    ++i;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out += '"';
}

std::string quote_for_message(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    std::uint32_t code_point = byte;
    std::size_t length = 1;
    if (byte >= 0x80) {
      std::size_t invalid = 0;
      length = utf8_sequence_length(text.substr(i), &invalid);
      if (length == 0) {
        out += kReplacement;
        i += invalid;
        continue;
      }
      // Only two-byte sequences can hold a C1 control character.
      code_point = length == 2 ? ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) : 0x100;
    }
    switch (code_point) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) {
          out += "\\u{";
          if (code_point >= 0x10) out += kHex[code_point >> 4];
          out += kHex[code_point & 0xF];
          out += '}';
        } else {
          out.append(text.data() + i, length);
        }
    }
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace velmaris::json
