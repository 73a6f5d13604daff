/*
 * Holds four case-insensitive patterns for karaoke file stems and tags. Each accessor compiles its
 * pattern on the first call and returns the same object afterwards. C++ runs each static's
 * initialization only once, even when callers run concurrently.
 */
#include "songbook/songbook_patterns.h"

#include <string_view>

namespace velmaris::songbook {
namespace {

// The patterns as stated, with `\s` spelt out as Unicode white space by
// text::compile_constant_pattern. Inside the brackets: hyphen-minus, en dash
// U+2013, em dash U+2014.
constexpr std::string_view kBrandPrefixComma =
    R"((?i)^([A-Z]{2,6})\s*\d{1,6}[-_]?\d{0,3}\s+[-–—]\s*(.+?,.+?)\s+[-–—]\s+(.+)$)";
// Same as the comma version, but the artist is any text. The lazy artist group ends at the first
// spaced dash that still leaves a title. Example: "SC8125-05 - Adele - Hello" gives brand "SC",
// artist "Adele", title "Hello".
constexpr std::string_view kBrandPrefix = R"((?i)^([A-Z]{2,6})\s*\d{1,6}[-_]?\d{0,3}\s+[-–—]\s*(.+?)\s+[-–—]\s+(.+)$)";
// Matches only at the start, and the dash after the number is optional. Example: "SC8125 Adele -
// Hello" loses "SC8125 ", leaving "Adele - Hello". Whitespace must follow the number, so
// "SC8125Adele" does not match.
constexpr std::string_view kBrandPrefixStrip = R"((?i)^[A-Z]{2,6}\s*\d{1,6}[-_]?\d{0,3}\s+[-–—]?\s*)";
// Not anchored, so a listed tag in parentheses matches anywhere, together with the white space
// before it. Example: "Shallow (Duet)" matches " (Duet)".
constexpr std::string_view kGenreTag =
    R"((?i)\s*\((?:Christmas|Gospel|Country|Holiday|Patriotic|Spanish|Kids|Pop|Rock|R&B|Rap|Hip Hop|Jazz|Blues|)"
    R"(Latin|Reggae|Soul|Funk|Metal|Punk|Alt|Indie|EDM|Dance|Classical|Folk|New Age|Oldies|Standards|Disco|)"
    R"(Motown|Big Band|Swing|Doo Wop|Love Songs|Wedding|Party|Novelty|TV|Movie|Show|Soundtrack|Duet|Duets|Male|)"
    R"(Female|Group)\))";

}  // namespace

// Returns a reference to the static, so callers share one compiled pattern and never copy it.
const text::Regex& songbook_brand_prefix_comma() {
  static const text::Regex pattern = text::compile_constant_pattern(kBrandPrefixComma);
  return pattern;
}

const text::Regex& songbook_brand_prefix() {
  static const text::Regex pattern = text::compile_constant_pattern(kBrandPrefix);
  return pattern;
}

const text::Regex& brand_prefix_strip() {
  static const text::Regex pattern = text::compile_constant_pattern(kBrandPrefixStrip);
  return pattern;
}

const text::Regex& genre_tag() {
  static const text::Regex pattern = text::compile_constant_pattern(kGenreTag);
  return pattern;
}

}  // namespace velmaris::songbook
