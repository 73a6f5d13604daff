#pragma once

// A set of small ids (those of a StringInterner) as one bit per id, so that
// the sizes of intersections and differences of large sets cost a pass over
// machine words. Not thread-safe.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmaris {

class IdSet {
 public:
  void insert(std::uint32_t id) {
    const std::size_t word = id / 64;
    if (word >= words_.size()) words_.resize(word + 1, 0);
    words_[word] |= std::uint64_t{1} << (id % 64);
  }

  bool contains(std::uint32_t id) const {
    const std::size_t word = id / 64;
    return word < words_.size() && ((words_[word] >> (id % 64)) & 1) != 0;
  }

  std::size_t size() const {
    std::size_t count = 0;
    for (std::uint64_t word : words_) count += static_cast<std::size_t>(std::popcount(word));
    return count;
  }

  // |a ∩ b|.
  friend std::size_t intersection_size(const IdSet& a, const IdSet& b) {
    const std::size_t common = std::min(a.words_.size(), b.words_.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < common; ++i)
      count += static_cast<std::size_t>(std::popcount(a.words_[i] & b.words_[i]));
    return count;
  }

  // |a \ b|: the ids of `a` that `b` lacks.
  friend std::size_t difference_size(const IdSet& a, const IdSet& b) { return a.size() - intersection_size(a, b); }

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace velmaris
