#pragma once

// The opener's rule: which targets "plugin:shell|open" may hand to the
// desktop's default handler. The configured text is anchored at both ends,
// so the whole target must match; the comparison is case-sensitive and a word
// character is a Unicode word character (letter, mark, digit or connector of
// any script). `.` matches anything but a line feed, and `$` only the very
// end, so a target with a line break is refused.

#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaris::shell {

// The rule as configured.
inline constexpr std::string_view kOpenerRule = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)|(file:///.+)).+)";

// The rule as the opener applies it: "^" + kOpenerRule + "$".
std::string anchored_opener_rule();

// The opener's refusal: "Scoped command argument at position 0 was found, but
// failed regex validation {}" filled with the anchored rule.
std::string opener_refusal();

// Ok when the rule admits `target`; otherwise fails with opener_refusal().
Status check_opener_target(std::string_view target);

}  // namespace velmaris::shell
