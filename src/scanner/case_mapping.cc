/*
 * Lower-cases scanner file names by forwarding to text::to_lower.
 */
#include "scanner/case_mapping.h"

#include "core/text/unicode.h"

namespace velmaris::scanner {

std::string lower_case(std::string_view text) { return text::to_lower(text); }

}  // namespace velmaris::scanner
