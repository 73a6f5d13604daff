#include "scanner/parser/filename_patterns.h"

namespace velmaris::scanner {
namespace {

// The patterns as the rules state them, with `\s` standing for Unicode white
// space and `\w` for a Unicode word character. PCRE2's own classes differ
// (its \s takes U+180E, its \w misses combining marks and connector
// punctuation), so both are spelt out as Unicode properties before compiling
// (text::compile_constant_pattern).
// `\d` under UCP is the general category Nd, as meant. Inside the brackets:
// hyphen-minus, en dash U+2013, em dash U+2014.
constexpr std::string_view kBrandPrefix =
    R"(^([A-Z]{2,6})\s*(\d{3,6})[-_]?(\d{1,3})?\s+(.+?)\s*[-–—]\s*(.+?)(?:\.\w+)?$)";
constexpr std::string_view kParenthetical = R"(^(.+?)\s*[-–—]\s*(.+?)\s*\((?:[Kk]araoke|[Ii]nstrumental|[Bb]acking))";
constexpr std::string_view kDashSep =
    R"(^(?:[A-Z]{2,6}\s*\d{1,5}[-_]\d{1,3}\s*[-–—]\s*)?(.+?)\s*[-–—]\s*(.+?)(?:\.\w+)?$)";

}  // namespace

const text::Regex& pattern_brand_prefix() {
  static const text::Regex pattern = text::compile_constant_pattern(kBrandPrefix);
  return pattern;
}

const text::Regex& pattern_parenthetical() {
  static const text::Regex pattern = text::compile_constant_pattern(kParenthetical);
  return pattern;
}

const text::Regex& pattern_dash_sep() {
  static const text::Regex pattern = text::compile_constant_pattern(kDashSep);
  return pattern;
}

}  // namespace velmaris::scanner
