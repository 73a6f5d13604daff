#pragma once

// The four patterns that read karaoke file names for the songbook. Each is
// compiled on first use, exactly once per process even when several threads
// ask at once, and lives until the process ends. All are caseless; `\s` is
// Unicode white space, `\d` a decimal digit of any script, `.` anything but
// a line feed, `$` the very end. A dash is "-", "–" or "—".

#include "core/text/regex.h"

namespace velmaris::songbook {

// A brand code, disc and track, a dash, an artist holding a comma, a dash,
// a title: group 1 the code, 2 the artist, 3 the title.
const text::Regex& songbook_brand_prefix_comma();

// The same with any artist.
const text::Regex& songbook_brand_prefix();

// A leading brand code with its numbers and an optional dash (the whole
// match is what to remove).
const text::Regex& brand_prefix_strip();

// A parenthesised genre or singer tag ("(Duet)", "(Rock)") with the white
// space before it.
const text::Regex& genre_tag();

}  // namespace velmaris::songbook
