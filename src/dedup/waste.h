#pragma once

// The space a group of copies wastes: every copy but the smallest, since
// keeping the smallest frees the most.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velmaris::dedup {

class Waste {
 public:
  void add(std::uint64_t size) {
    total_ += size;
    smallest_ = std::min(smallest_, size);
    ++copies_;
  }
  std::uint64_t copies() const { return copies_; }
  // The sum of the sizes minus the smallest; 0 for no copies.
  std::uint64_t wasted() const { return copies_ == 0 ? 0 : total_ - smallest_; }

 private:
  std::uint64_t total_ = 0;
  std::uint64_t smallest_ = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t copies_ = 0;
};

}  // namespace velmaris::dedup
