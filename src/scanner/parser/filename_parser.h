#pragma once

// Artist, title and karaoke brand from a file's name without its extension.
//
// Three patterns are tried in order; the first that matches decides:
//   1. brand prefix:   "SC8125-05 The Rivals - Open Road" (code, disc, track)
//   2. parenthetical:  "The Rivals - Open Road (Karaoke Version)"
//   3. dash separated: "The Rivals - Open Road", optionally after a code
//      "SC8125-05 - "
// The patterns are compiled once per process, on first use, and shared
// read-only; every function here is pure and safe on any number of threads.

#include <optional>
#include <string_view>

#include "core/text/white_space.h"

namespace velmaris::scanner {

// What the parser read from a stem. An absent value is nullopt (stored as
// NULL); a present value may be empty (a quoted "" artist). artist and title
// view into the stem passed to parse_file_name, brand into
// kKaraokeBrandCodes.
struct ParsedFileName {
  std::optional<std::string_view> artist;
  std::optional<std::string_view> title;
  std::optional<std::string_view> brand;

  bool operator==(const ParsedFileName&) const = default;
};

// Parses `stem`:
//   - brand prefix: artist group 4, title group 5, each through trim_quotes;
//     the artist also loses a leading dash (hyphen, en or em dash) and the
//     white space after it ("SC8125-05 - The Rivals - Open Road" gives The
//     Rivals); brand group 1 when it is a code of kKaraokeBrandCodes, else
//     none (no prefix rule here);
//   - parenthetical: artist group 1, title group 2 (trim_quotes), no brand;
//   - dash separated: artist group 1, title group 2 (trim_quotes), brand from
//     brand_from_prefix;
//   - none: no artist, no title, brand from brand_from_prefix.
// The views stay valid as long as `stem`'s characters do.
ParsedFileName parse_file_name(std::string_view stem);

// `text` without leading and trailing Unicode white space, then without every
// leading and trailing apostrophe (U+0027) and double quote (U+0022), in any
// mix; white space uncovered by the second step stays. A view into `text`.
std::string_view trim_quotes(std::string_view text);

// `text` without leading and trailing Unicode white space (core/text).
using text::trim_white_space;

}  // namespace velmaris::scanner
