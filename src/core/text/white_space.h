#pragma once

// Trimming Unicode white space (the White_Space property) off a UTF-8 text.

#include <string_view>

namespace velmaris::text {

// `text` without leading and trailing characters of the White_Space property
// (ASCII tab to carriage return and space, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). A byte sequence that is
// not valid UTF-8 counts as a character that is not white space. Looks only
// at the ends: the cost does not grow with the length of the text. A view
// into `text`.
std::string_view trim_white_space(std::string_view text);

}  // namespace velmaris::text
