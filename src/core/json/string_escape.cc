/*
 * Escapes text for JSON output and for quoting in reader messages, walking the input once and
 * appending runs or code points to the result. The JSON path scans with a compile-time byte table
 * and copies each run of plain bytes in one append. The message path decodes every code point
 * through decode_first_code_point. Both replace each invalid sequence the decoder reports with
 * U+FFFD.
 */
#include "core/json/string_escape.h"

#include <cstdint>

#include "core/text/utf8_decode.h"

namespace velmaris::json {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kHex[] = "0123456789abcdef";

// Bytes the fast path of append_json_string cannot copy as they are.
constexpr bool needs_attention(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
}

// The table is built at compile time from needs_attention, so the scan loop needs one array lookup
// per byte.
struct AttentionTable {
  bool flag[256];
  constexpr AttentionTable() : flag() {
    for (int i = 0; i < 256; ++i) flag[i] = needs_attention(static_cast<unsigned char>(i));
  }
};
constexpr AttentionTable kAttention;

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Finds the longest run of bytes that need no escaping and copies it in one append.
    const std::size_t run_start = i;
    while (i < text.size() && !kAttention.flag[static_cast<unsigned char>(text[i])]) ++i;
    out.append(text.data() + run_start, i - run_start);
    // Reaching the end after a run leaves no byte to handle; the closing quote follows the loop.
    if (i == text.size()) break;
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const text::DecodedCodePoint decoded = text::decode_first_code_point(text.substr(i));
      if (decoded.valid) {
        out.append(text.data() + i, decoded.length);
      } else {
        out += kReplacement;
      }
      // Advances by the decoder's length in both cases, so an invalid subpart is replaced once
      // rather than byte by byte.
      i += decoded.length;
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
    // ASCII is decoded too, so control characters and C1 code points are recognised by value.
    const text::DecodedCodePoint decoded = text::decode_first_code_point(text.substr(i));
    const std::size_t length = decoded.length;
    if (!decoded.valid) {
      out += kReplacement;
      i += length;
      continue;
    }
    const char32_t code_point = decoded.code_point;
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
          // Printable code points are copied as their original bytes.
          out.append(text.data() + i, length);
        }
    }
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace velmaris::json
