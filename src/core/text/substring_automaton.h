#pragma once

// Finds which of many fixed byte strings occur in a text, in one pass over
// the text (Aho-Corasick, compiled into a table of transitions over the
// bytes the patterns use). Searching costs one table step per byte of the
// text, whatever the number of patterns.
//
// Bytes are compared exactly: no case folding, no Unicode awareness (a
// pattern of valid UTF-8 matches only at character boundaries of valid UTF-8
// text anyway).
//
// Thread safety: a built automaton is read-only; any number of threads may
// search with it at once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmaris::text {

class SubstringAutomaton {
 public:
  // Compiles `patterns`; pattern i is reported as index i. Repeated patterns
  // are each reported. An empty pattern occurs in every text, the empty one
  // included.
  explicit SubstringAutomaton(std::span<const std::string> patterns);

  // Calls on_match(i) at least once for every pattern i that occurs in
  // `text` as a substring, and never for one that does not. Matches are
  // reported as the search reaches their last byte, so a pattern occurring
  // several times may be reported several times.
  template <class OnMatch>
  void search(std::string_view text, OnMatch&& on_match) const {
    if (root_matches_) report(0, on_match);
    std::uint32_t state = 0;
    for (const char byte : text) {
      state = transitions_[state + byte_class_[static_cast<unsigned char>(byte)]];
      if (state & kMatchFlag) [[unlikely]] {
        state &= ~kMatchFlag;
        report(state, on_match);
      }
    }
  }

 private:
  // A transition's target is stored as the target's first table index (the
  // state number times the class count), with this bit set when patterns end
  // in the target.
  static constexpr std::uint32_t kMatchFlag = 0x8000'0000U;

  template <class OnMatch>
  void report(std::uint32_t state_index, OnMatch& on_match) const {
    const std::size_t state = state_index / class_count_;
    for (std::uint32_t at = match_begin_[state]; at < match_begin_[state + 1]; ++at) on_match(matches_[at]);
  }

  std::uint32_t byte_class_[256] = {};  // 0 for bytes no pattern holds
  std::uint32_t class_count_ = 1;
  std::vector<std::uint32_t> transitions_;  // [state × class_count_ + class]
  std::vector<std::uint32_t> match_begin_;  // per state, into matches_; one more entry at the end
  std::vector<std::uint32_t> matches_;      // pattern indexes ending in each state, its suffixes' too
  bool root_matches_ = false;
};

}  // namespace velmaris::text
