#include "core/string_interner.h"

#include <functional>

namespace velmaris {
namespace {

constexpr std::size_t kFirstSlotCount = 1024;  // a power of two

}  // namespace

std::uint32_t StringInterner::hash_of(std::string_view text) {
  const std::uint64_t hash = std::hash<std::string_view>{}(text);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::string_view StringInterner::text(Id id) const {
  const std::uint64_t begin = id == 0 ? 0 : ends_[id - 1];
  return std::string_view(bytes_).substr(begin, ends_[id] - begin);
}

std::size_t StringInterner::slot_of(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == 0) return slot;
    const Id id = held - 1;
    if (hashes_[id] == hash && this->text(id) == text) return slot;
  }
}

std::optional<StringInterner::Id> StringInterner::find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t held = slots_[slot_of(text, hash_of(text))];
  if (held == 0) return std::nullopt;
  return held - 1;
}

StringInterner::Id StringInterner::intern(std::string_view text) {
  // At most half the slots are used, so every probe ends at an empty slot.
  if ((size() + 1) * 2 > slots_.size()) grow();
  const std::uint32_t hash = hash_of(text);
  const std::size_t slot = slot_of(text, hash);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  const Id id = static_cast<Id>(size());
  bytes_.append(text);
  ends_.push_back(bytes_.size());
  hashes_.push_back(hash);
  slots_[slot] = id + 1;
  return id;
}

void StringInterner::grow() {
  std::vector<std::uint32_t> slots(slots_.empty() ? kFirstSlotCount : slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (Id id = 0; id < size(); ++id) {
    std::size_t slot = hashes_[id] & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = id + 1;
  }
  slots_ = std::move(slots);
}

}  // namespace velmaris
