/*
 * Converts between the raw text of an XML attribute value and the characters it stands for.
 * reference_at recognises one reference at a time and is shared by decode_attribute_text and
 * raw_length_of_decoded_prefix. Both functions therefore make the same decision for every "&", and
 * their byte counts agree. encode_attribute_text goes the other way, one code point at a time.
 */
#include "virtualdj/attribute_text.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/text/utf8_decode.h"

namespace velmaris::virtualdj {
namespace {

// The Char production of XML 1.0.
bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

constexpr std::array<std::pair<std::string_view, char>, 5> kEntities = {{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
}};

int digit_value(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A reference starting at raw[0] == '&': its length in bytes and the
// character it stands for, or a length of 0 when it is not one we decode.
struct Reference {
  std::size_t length = 0;
  char32_t character = 0;
};

Reference reference_at(std::string_view raw) {
  // The body ends at the first ";" anywhere after the "&": in "&a b;" it is "a b", which matches
  // nothing, so the "&" stays literal.
  const std::size_t end = raw.find(';');
  if (end == std::string_view::npos) return {};
  const std::string_view body = raw.substr(1, end - 1);
  if (body.starts_with('#')) {
    // Only a lowercase x marks hex: "&#X26;" fails on the digit X and stays as written.
    const bool hexadecimal = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hexadecimal ? 2 : 1);
    if (digits.empty()) return {};
    std::uint32_t value = 0;
    for (char c : digits) {
      const int digit = digit_value(c, hexadecimal);
      if (digit < 0) return {};
      value = value * (hexadecimal ? 16 : 10) + static_cast<std::uint32_t>(digit);
      // Checked after every digit, so the value is at most 0x10FFFF before each multiply and
      // 0x10FFFF*16+15 still fits in 32 bits.
      if (value > 0x10FFFF) return {};
    }
    if (!is_xml_char(value)) return {};
    // The length runs from "&" through ";": "&#x26;" gives 6 bytes and U+0026.
    return {end + 1, value};
  }
  for (const auto& [name, character] : kEntities) {
    if (body == name) return {end + 1, static_cast<char32_t>(character)};
  }
  return {};
}

}  // namespace

std::string decode_attribute_text(std::string_view raw) {
  std::string decoded;
  // raw.size() is enough room: each reference is at least as long as the UTF-8 it becomes
  // ("&#x80;", 6 bytes, for 2).
  decoded.reserve(raw.size());
  std::size_t position = 0;
  while (position < raw.size()) {
    const std::size_t amp = raw.find('&', position);
    if (amp == std::string_view::npos) break;
    decoded.append(raw.substr(position, amp - position));
    const Reference reference = reference_at(raw.substr(amp));
    // An unrecognised "&" is copied alone and scanning resumes just after it, so a later "&amp;"
    // is still decoded.
    if (reference.length == 0) {
      decoded.push_back('&');
      position = amp + 1;
    } else {
      text::append_utf8(decoded, reference.character);
      position = amp + reference.length;
    }
  }
  if (position < raw.size()) decoded.append(raw.substr(position));
  return decoded;
}

std::optional<std::size_t> raw_length_of_decoded_prefix(std::string_view raw, std::size_t decoded_length) {
  std::size_t position = 0;
  std::size_t decoded = 0;
  std::string character;
  // Walks raw by decode_attribute_text's rules, counting decoded bytes: for "a&amp;b" and 2, 'a'
  // reaches position 1, "&amp;" reaches 6, and 6 is returned.
  while (decoded < decoded_length && position < raw.size()) {
    if (raw[position] != '&') {
      ++position;
      ++decoded;
      continue;
    }
    const Reference reference = reference_at(raw.substr(position));
    if (reference.length == 0) {
      ++position;
      ++decoded;
      continue;
    }
    character.clear();
    text::append_utf8(character, reference.character);
    position += reference.length;
    decoded += character.size();
  }
  // A reference whose UTF-8 crosses the wanted length overshoots it ("&#xE9;" is 2 bytes, so
  // asking for 1 gives none); running out of raw falls short.
  if (decoded != decoded_length) return std::nullopt;
  return position;
}

std::optional<std::string> encode_attribute_text(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size() + 16);
  while (!text.empty()) {
    const text::DecodedCodePoint decoded = text::decode_first_code_point(text);
    // Tested before anything is escaped, so one invalid byte or a character such as U+0000 makes
    // the whole result none rather than a partial string.
    if (!decoded.valid || !is_xml_char(decoded.code_point)) return std::nullopt;
    switch (decoded.code_point) {
      case '&':
        encoded += "&amp;";
        break;
      case '<':
        encoded += "&lt;";
        break;
      case '>':
        encoded += "&gt;";
        break;
      case '"':
        encoded += "&quot;";
        break;
      case '\'':
        encoded += "&apos;";
        break;
      case '\t':
        encoded += "&#9;";
        break;
      case '\n':
        encoded += "&#10;";
        break;
      case '\r':
        encoded += "&#13;";
        break;
      default:
        encoded.append(text.substr(0, decoded.length));
    }
    text.remove_prefix(decoded.length);
  }
  return encoded;
}

}  // namespace velmaris::virtualdj
