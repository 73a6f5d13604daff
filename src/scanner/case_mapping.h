#pragma once

// Lower-casing of file names: text::to_lower (full Unicode mapping, root
// locale), which maps plain ASCII text, as most file names are, without the
// round trip through ICU.

#include <string>
#include <string_view>

namespace velmaris::scanner {

std::string lower_case(std::string_view text);

}  // namespace velmaris::scanner
