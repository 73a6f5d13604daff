/*
 * Turns bytes into text by copying valid input whole, or otherwise by walking it one decoded
 * sequence at a time. is_valid_utf8 skips ASCII eight bytes per step and hands only the non-ASCII
 * bytes to the shared decoder.
 */
#include "core/text/utf8_lossy.h"

#include <cstdint>
#include <cstring>

#include "core/text/utf8_decode.h"

namespace velmaris::text {

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  // The extra room is only a hint: one invalid byte becomes a three-byte U+FFFD, so the output can
  // outgrow the input.
  text.reserve(bytes.size() + 8);
  while (!bytes.empty()) {
    const DecodedCodePoint decoded = decode_first_code_point(bytes);
    if (decoded.valid) {
      text.append(bytes.substr(0, decoded.length));
    } else {
      append_utf8(text, kReplacementCharacter);
    }
    // The same length is dropped whether the sequence was kept or replaced, so each invalid
    // stretch the decoder measures yields exactly one replacement.
    bytes.remove_prefix(decoded.length);
  }
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    // Eight ASCII bytes at a time: most text we check is ASCII.
    while (bytes.size() >= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data(), sizeof word);
      // memcpy reads the word without needing alignment. A set high bit in any of the eight bytes
      // leaves the fast loop, and the byte-wise code below takes over from that word.
      if ((word & 0x8080808080808080ULL) != 0) break;
      bytes.remove_prefix(sizeof word);
    }
    if (bytes.empty()) break;
    if (static_cast<unsigned char>(bytes[0]) < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    const DecodedCodePoint decoded = decode_first_code_point(bytes);
    if (!decoded.valid) return false;
    bytes.remove_prefix(decoded.length);
  }
  return true;
}

}  // namespace velmaris::text
