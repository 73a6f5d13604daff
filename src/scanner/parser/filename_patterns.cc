#include "scanner/parser/filename_patterns.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string>

namespace velmaris::scanner {
namespace {

// The patterns as the rules state them, with `\s` standing for Unicode white
// space and `\w` for a Unicode word character. PCRE2's own classes differ
// (its \s takes U+180E, its \w misses combining marks and connector
// punctuation), so both are spelt out as Unicode properties before compiling.
// `\d` under UCP is the general category Nd, as meant. Inside the brackets:
// hyphen-minus, en dash U+2013, em dash U+2014.
constexpr std::string_view kBrandPrefix =
    R"(^([A-Z]{2,6})\s*(\d{3,6})[-_]?(\d{1,3})?\s+(.+?)\s*[-–—]\s*(.+?)(?:\.\w+)?$)";
constexpr std::string_view kParenthetical = R"(^(.+?)\s*[-–—]\s*(.+?)\s*\((?:[Kk]araoke|[Ii]nstrumental|[Bb]acking))";
constexpr std::string_view kDashSep =
    R"(^(?:[A-Z]{2,6}\s*\d{1,5}[-_]\d{1,3}\s*[-–—]\s*)?(.+?)\s*[-–—]\s*(.+?)(?:\.\w+)?$)";

std::string with_unicode_classes(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() * 2);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      const char escaped = pattern[i + 1];
      ++i;
      if (escaped == 's') {
        out += text::kWhiteSpaceClass;
      } else if (escaped == 'w') {
        out += text::kWordClass;
      } else {
        out += '\\';
        out += escaped;
      }
      continue;
    }
    out += pattern[i];
  }
  return out;
}

text::Regex compile_or_die(std::string_view pattern) {
  Result<text::Regex> compiled = text::Regex::compile(with_unicode_classes(pattern));
  if (!compiled) {
    // The patterns are constants: a failure here is a defect of this file.
    fmt::print(stderr, "filename pattern does not compile: {}\n", compiled.error());
    std::abort();
  }
  return std::move(*compiled);
}

}  // namespace

const text::Regex& pattern_brand_prefix() {
  static const text::Regex pattern = compile_or_die(kBrandPrefix);
  return pattern;
}

const text::Regex& pattern_parenthetical() {
  static const text::Regex pattern = compile_or_die(kParenthetical);
  return pattern;
}

const text::Regex& pattern_dash_sep() {
  static const text::Regex pattern = compile_or_die(kDashSep);
  return pattern;
}

}  // namespace velmaris::scanner
