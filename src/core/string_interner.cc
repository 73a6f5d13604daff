/*
 * Interns texts by appending each new one to a single byte string and recording where it ends, so
 * id i spans from the previous end to ends_[i]. A linear-probing table of 64-bit slots maps texts
 * to ids. Each slot packs the 32-bit hash above id + 1, so zero marks an empty slot. intern()
 * grows the table before probing to keep it at most half full. grow() reinserts slots by their
 * stored hash without rereading any text.
 */
#include "core/string_interner.h"

#include <functional>
#include <new>

#include "core/huge_pages.h"

namespace velmaris {
namespace {

constexpr std::size_t kFirstSlotCount = 1024;  // a power of two

constexpr std::uint32_t slot_hash(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
constexpr std::uint32_t slot_id_plus_one(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }

}  // namespace

std::uint32_t StringInterner::hash(std::string_view text) {
  const std::uint64_t full = std::hash<std::string_view>{}(text);
  // Folding the high half into the low half keeps bits from all 64 in the 32 that are stored and
  // masked.
  return static_cast<std::uint32_t>(full ^ (full >> 32));
}

std::string_view StringInterner::text(Id id) const {
  // Id 0 starts at offset 0. After interning "ab" and then "c", ends_ is {2, 3}, so id 1 covers
  // bytes 2 to 3.
  const std::uint64_t begin = id == 0 ? 0 : ends_[id - 1];
  return std::string_view(bytes_).substr(begin, ends_[id] - begin);
}

std::size_t StringInterner::slot_of(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return slot;
    // The hash kept in the slot spares reading the text of most other names.
    if (slot_hash(held) == hash && this->text(slot_id_plus_one(held) - 1) == text) return slot;
  }
}

std::optional<StringInterner::Id> StringInterner::find(std::string_view text) const {
  if (slot_count_ == 0) return std::nullopt;
  const std::uint64_t held = slots_[slot_of(text, hash(text))];
  if (held == 0) return std::nullopt;
  return slot_id_plus_one(held) - 1;
}

void StringInterner::reserve(std::size_t texts, std::size_t bytes) {
  bytes_.reserve(bytes);
  advise_huge_pages(bytes_.data(), bytes_.capacity());
  ends_.reserve(texts);
  advise_huge_pages(ends_.data(), ends_.capacity() * sizeof(std::uint64_t));
  std::size_t slot_count = slot_count_ == 0 ? kFirstSlotCount : slot_count_;
  while (texts * 2 > slot_count) slot_count *= 2;
  if (slot_count > slot_count_) grow(slot_count);
}

StringInterner::Id StringInterner::intern(std::string_view text, std::uint32_t text_hash) {
  // At most half the slots are used, so every probe ends at an empty slot.
  if ((size() + 1) * 2 > slot_count_) grow(slot_count_ == 0 ? kFirstSlotCount : slot_count_ * 2);
  const std::size_t slot = slot_of(text, text_hash);
  // An occupied slot here means the text is already interned, so its existing id is returned and
  // nothing is appended.
  if (slots_[slot] != 0) return slot_id_plus_one(slots_[slot]) - 1;
  const Id id = static_cast<Id>(size());
  bytes_.append(text);
  ends_.push_back(bytes_.size());
  // Storing id + 1 keeps id 0 distinct from an empty slot.
  slots_[slot] = (std::uint64_t{text_hash} << 32) | (id + 1);
  return id;
}

void StringInterner::grow(std::size_t slot_count) {
  std::unique_ptr<std::uint64_t[], FreeSlots> slots(
      static_cast<std::uint64_t*>(std::calloc(slot_count, sizeof(std::uint64_t))));
  if (slots == nullptr) throw std::bad_alloc();
  advise_huge_pages(slots.get(), slot_count * sizeof(std::uint64_t));
  const std::size_t mask = slot_count - 1;
  for (std::size_t old = 0; old < slot_count_; ++old) {
    const std::uint64_t held = slots_[old];
    if (held == 0) continue;
    std::size_t slot = slot_hash(held) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = held;
  }
  slots_ = std::move(slots);
  slot_count_ = slot_count;
}

}  // namespace velmaris
