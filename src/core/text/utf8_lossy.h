#pragma once

// Lossy UTF-8: how a byte string that should be UTF-8 (a path, a file name,
// a child's output) becomes text.

#include <string>
#include <string_view>

namespace velmaris::text {

// `bytes` with every maximal invalid subpart replaced by one U+FFFD (the rule
// of Unicode, WHATWG and Rust's String::from_utf8_lossy); valid input comes
// back unchanged.
std::string utf8_lossy(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). The empty string is valid.
bool is_valid_utf8(std::string_view bytes);

}  // namespace velmaris::text
