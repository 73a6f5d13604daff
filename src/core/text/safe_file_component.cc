/*
 * Rebuilds the text character by character from decode_first_code_point, keeping letters, digits,
 * "_" and "-" and writing "_" for everything else.
 */
#include "core/text/safe_file_component.h"

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"

namespace velmaris::text {

std::string safe_file_component(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  while (!text.empty()) {
    const DecodedCodePoint decoded = decode_first_code_point(text);
    const char32_t c = decoded.code_point;
    if (decoded.valid && (c == U'_' || c == U'-' || is_alphanumeric(c))) {
      safe.append(text.substr(0, decoded.length));
    } else {
      // An invalid subpart becomes a single "_" however many bytes it spans, because the prefix
      // removal below drops decoded.length bytes.
      safe.push_back('_');
    }
    text.remove_prefix(decoded.length);
  }
  return safe;
}

}  // namespace velmaris::text
