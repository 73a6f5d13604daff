#pragma once

// Case mapping with a shortcut for plain ASCII text, which most file names
// are: the same results as text::to_lower / text::to_upper (full Unicode
// mapping, root locale) without the round trip through ICU.

#include <string>
#include <string_view>

namespace velmaris::scanner {

std::string lower_case(std::string_view text);

}  // namespace velmaris::scanner
