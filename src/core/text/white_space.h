#pragma once

// Trimming Unicode white space (the White_Space property) from UTF-8 text.
// A byte sequence that is not valid UTF-8 counts as a character that is not
// white space, so it is never trimmed away.

#include <string>
#include <string_view>
#include <vector>

namespace velmaris::text {

// `text` without leading and trailing white space. Looks only at the ends:
// the cost does not grow with the length of the text. A view into `text`.
std::string_view trim_white_space(std::string_view text);

// `text` without leading white space. A view into `text`.
std::string_view trim_leading_white_space(std::string_view text);

// The words of `text`: the non-empty runs between white space, in order.
// Views into `text`.
std::vector<std::string_view> split_white_space(std::string_view text);

// The words of `text` joined by single spaces: white space at the ends goes,
// every run of it inside becomes one " ".
std::string collapse_white_space(std::string_view text);

}  // namespace velmaris::text
