#include "core/text/substring_automaton.h"

#include <stdexcept>

namespace velmaris::text {

SubstringAutomaton::SubstringAutomaton(std::span<const std::string> patterns) {
  for (const std::string& pattern : patterns) {
    for (const char byte : pattern) {
      std::uint32_t& byte_class = byte_class_[static_cast<unsigned char>(byte)];
      if (byte_class == 0) byte_class = class_count_++;
    }
  }
  const std::size_t classes = class_count_;

  // The trie: children[node × classes + class], 0 for none (the root, node 0,
  // is nobody's child).
  std::vector<std::uint32_t> children(classes, 0);
  std::vector<std::vector<std::uint32_t>> ends(1);
  for (std::uint32_t index = 0; index < patterns.size(); ++index) {
    std::size_t node = 0;
    for (const char byte : patterns[index]) {
      const std::size_t slot = node * classes + byte_class_[static_cast<unsigned char>(byte)];
      if (children[slot] == 0) {
        children[slot] = static_cast<std::uint32_t>(ends.size());
        ends.emplace_back();
        children.resize(children.size() + classes, 0);
      }
      node = children[slot];
    }
    ends[node].push_back(index);
  }
  const std::size_t states = ends.size();
  if (states * classes >= kMatchFlag) throw std::length_error("too many patterns for one automaton");

  // Breadth first, so that a state's failure state (always shallower) is
  // complete before the state: its transitions and its matches.
  std::vector<std::uint32_t> next(states * classes, 0);  // plain state numbers
  std::vector<std::uint32_t> failure(states, 0);
  std::vector<std::vector<std::uint32_t>> found(states);  // patterns ending in each state
  std::vector<std::uint32_t> order{0};
  root_matches_ = !ends[0].empty();
  for (std::size_t at = 0; at < order.size(); ++at) {
    const std::uint32_t state = order[at];
    if (state != 0) {
      found[state] = ends[state];
      const std::vector<std::uint32_t>& inherited = found[failure[state]];
      found[state].insert(found[state].end(), inherited.begin(), inherited.end());
    }
    for (std::size_t byte_class = 0; byte_class < classes; ++byte_class) {
      const std::uint32_t child = children[state * classes + byte_class];
      const std::uint32_t fallback = state == 0 ? 0 : next[failure[state] * classes + byte_class];
      if (child == 0) {
        next[state * classes + byte_class] = fallback;
        continue;
      }
      next[state * classes + byte_class] = child;
      failure[child] = fallback;
      order.push_back(child);
    }
  }

  // The root's own matches (the empty patterns) are reported once at the
  // start of a search; no transition into the root is flagged.
  found[0] = ends[0];
  transitions_.resize(states * classes);
  for (std::size_t slot = 0; slot < next.size(); ++slot) {
    const std::uint32_t target = next[slot];
    const bool matches = target != 0 && !found[target].empty();
    transitions_[slot] = static_cast<std::uint32_t>(target * classes) | (matches ? kMatchFlag : 0);
  }
  match_begin_.reserve(states + 1);
  for (std::size_t state = 0; state < states; ++state) {
    match_begin_.push_back(static_cast<std::uint32_t>(matches_.size()));
    matches_.insert(matches_.end(), found[state].begin(), found[state].end());
  }
  match_begin_.push_back(static_cast<std::uint32_t>(matches_.size()));
}

}  // namespace velmaris::text
