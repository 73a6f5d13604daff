#pragma once

// Letter case of the ASCII letters alone: for names that a file system or a
// program compares that way (A to Z and a to z; no other byte changes).

#include <algorithm>
#include <string_view>

namespace velmaris::text {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the two texts are equal when A to Z are taken as a to z.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

}  // namespace velmaris::text
