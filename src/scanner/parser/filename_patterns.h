#pragma once

// The three compiled filename patterns (see filename_parser.h). Each is
// compiled on first use, exactly once per process even when several threads
// ask at once, and lives until the process ends.

#include "core/text/regex.h"

namespace velmaris::scanner {

// PATTERN_BRAND_PREFIX: group 1 the brand code, 2 and 3 disc and track, 4 the
// artist, 5 the title.
const text::Regex& pattern_brand_prefix();
// PATTERN_PARENTHETICAL: group 1 the artist, 2 the title.
const text::Regex& pattern_parenthetical();
// PATTERN_DASH_SEP: group 1 the artist, 2 the title.
const text::Regex& pattern_dash_sep();

}  // namespace velmaris::scanner
