#pragma once

// An index or count of pointer size, read and written as the JSON kind
// "usize". Its own type because std::size_t and std::uint64_t are the same
// type on Linux, and the reader's texts tell the two apart.

#include <compare>
#include <cstddef>

namespace velmaris::json {

struct Usize {
  std::size_t value = 0;

  constexpr Usize() = default;
  constexpr Usize(std::size_t v) : value(v) {}  // NOLINT: implicit by design
  friend constexpr auto operator<=>(const Usize&, const Usize&) = default;
};

}  // namespace velmaris::json
