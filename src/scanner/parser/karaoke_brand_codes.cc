#include "scanner/parser/karaoke_brand_codes.h"

#include <algorithm>
#include <string>

#include "core/text/unicode.h"
#include "core/text/utf8_decode.h"

namespace velmaris::scanner {
namespace {

constexpr std::size_t kLongestCode = 4;

// The first bytes of the upper-cased stem, enough to compare every code.
// Upper-case mapping in the root locale depends on no context, so the upper
// case of the first four code points begins the upper case of the whole stem
// (every code point maps to at least one).
std::string upper_case_head(std::string_view stem) {
  std::size_t head = 0;
  std::size_t code_points = 0;
  bool ascii = true;
  while (head < stem.size() && code_points < kLongestCode) {
    const unsigned char byte = static_cast<unsigned char>(stem[head]);
    if (byte < 0x80) {
      ++head;
    } else {
      ascii = false;
      head += text::decode_first_code_point(stem.substr(head)).length;
    }
    ++code_points;
  }
  std::string upper(stem.substr(0, head));
  if (ascii) {
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
  }
  return text::to_upper(upper);
}

}  // namespace

bool is_karaoke_brand_code(std::string_view code) {
  return std::find(kKaraokeBrandCodes.begin(), kKaraokeBrandCodes.end(), code) != kKaraokeBrandCodes.end();
}

std::optional<std::string_view> brand_from_prefix(std::string_view stem) {
  const std::string upper = upper_case_head(stem);
  for (std::string_view code : kKaraokeBrandCodes) {
    if (std::string_view(upper).starts_with(code)) return code;
  }
  return std::nullopt;
}

}  // namespace velmaris::scanner
