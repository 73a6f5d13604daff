/*
 * Splits a file stem into artist, title and brand by trying the three shared patterns in order and
 * stopping at the first that matches. A brand-prefix match takes its brand only from group 1, and
 * only when that code is exactly in the table. The dash-separated case and the no-match case fall
 * back to the prefix rule, and the parenthetical case gives no brand. Every string returned is a
 * view into the stem or into the brand table.
 */
#include "scanner/parser/filename_parser.h"

#include "core/text/white_space.h"
#include "scanner/parser/filename_patterns.h"
#include "scanner/parser/karaoke_brand_codes.h"

namespace velmaris::scanner {
namespace {

// Sets `length` to the matched dash's byte size, which is 1 for the hyphen and 3 for the en or em
// dash in UTF-8, so the caller can cut it off; `length` is left untouched when nothing matches.
bool starts_with_dash(std::string_view text, std::size_t& length) {
  for (std::string_view dash : {std::string_view("-"), std::string_view("\u2013"), std::string_view("\u2014")}) {
    if (text.starts_with(dash)) {
      length = dash.size();
      return true;
    }
  }
  return false;
}

// A leading separator left in the first pattern's artist by a stem of the
// form "SC8125-05 - The Rivals - Open Road": the dash and the white space
// after it.
std::string_view without_leading_separator(std::string_view artist) {
  std::size_t dash_length = 0;
  if (!starts_with_dash(artist, dash_length)) return artist;
  return text::trim_leading_white_space(artist.substr(dash_length));
}

// A group that took no part stays nullopt, so it is told apart from a group that matched empty
// text.
std::optional<std::string_view> quoted_group(const text::RegexMatch& match, std::size_t group) {
  const std::optional<std::string_view>& value = match.group(group);
  if (!value) return std::nullopt;
  return trim_quotes(*value);
}

}  // namespace

std::string_view trim_quotes(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  const auto is_quote = [](char c) { return c == '\'' || c == '"'; };
  while (!trimmed.empty() && is_quote(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && is_quote(trimmed.back())) trimmed.remove_suffix(1);
  return trimmed;
}

ParsedFileName parse_file_name(std::string_view stem) {
  ParsedFileName parsed;
  if (std::optional<text::RegexMatch> match = pattern_brand_prefix().match(stem)) {
    // White space is trimmed first so a dash after leading spaces is still seen, then the dash is
    // removed, then quotes.
    if (const std::optional<std::string_view>& artist = match->group(4)) {
      parsed.artist = trim_quotes(without_leading_separator(trim_white_space(*artist)));
    }
    parsed.title = quoted_group(*match, 5);
    if (const std::optional<std::string_view>& code = match->group(1)) {
      // Storing `known` rather than `*code` makes the brand point into the table instead of into
      // the stem.
      for (std::string_view known : kKaraokeBrandCodes) {
        if (known == *code) parsed.brand = known;
      }
    }
    return parsed;
  }
  if (std::optional<text::RegexMatch> match = pattern_parenthetical().match(stem)) {
    parsed.artist = quoted_group(*match, 1);
    parsed.title = quoted_group(*match, 2);
    return parsed;
  }
  // No return here: brand_from_prefix runs whether or not this pattern matched.
  if (std::optional<text::RegexMatch> match = pattern_dash_sep().match(stem)) {
    parsed.artist = quoted_group(*match, 1);
    parsed.title = quoted_group(*match, 2);
  }
  parsed.brand = brand_from_prefix(stem);
  return parsed;
}

}  // namespace velmaris::scanner
