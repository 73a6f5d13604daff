#pragma once

// Distinct texts numbered in the order they are first seen, each stored once:
// the comparisons hold a library's file names as small ids instead of
// strings. Texts are compared byte for byte (no case folding, no
// normalisation). Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmaris {

class StringInterner {
 public:
  using Id = std::uint32_t;

  // Makes room for `texts` distinct texts of `bytes` bytes in all, so that
  // interning up to that many moves nothing (memory reserved is not touched
  // until used).
  void reserve(std::size_t texts, std::size_t bytes);

  // The id of `text`, giving it the next id (0, 1, 2, ...) when it is new.
  // REQUIRES: fewer than 2^32 - 1 distinct texts.
  Id intern(std::string_view text) { return intern(text, hash(text)); }

  // The same with the text's hash() computed beforehand (by another thread,
  // say). REQUIRES: `text_hash` == hash(text).
  Id intern(std::string_view text, std::uint32_t text_hash);

  // The hash the table files `text` under.
  static std::uint32_t hash(std::string_view text);

  // Asks the processor to bring in the slot where a text of this hash is
  // looked for first, ahead of its intern: interning a batch of texts whose
  // hashes are known then waits on memory once for several of them. Only a
  // hint.
  void prefetch(std::uint32_t text_hash) const {
    if (slot_count_ != 0) __builtin_prefetch(&slots_[text_hash & (slot_count_ - 1)]);
  }

  // The id of `text`, or nullopt when it was never interned.
  std::optional<Id> find(std::string_view text) const;

  // The text of `id`; valid until the next intern.
  // REQUIRES: id < size().
  std::string_view text(Id id) const;

  // The number of distinct texts.
  std::size_t size() const { return ends_.size(); }

 private:
  // The slot that holds `text`, or the empty slot where it would go.
  std::size_t slot_of(std::string_view text, std::uint32_t hash) const;
  void grow(std::size_t slot_count);

  struct FreeSlots {
    void operator()(std::uint64_t* slots) const { std::free(slots); }
  };

  std::string bytes_;                // every text, one after another
  std::vector<std::uint64_t> ends_;  // text i ends at ends_[i] in bytes_
  // Open addressing over slot_count_ slots (a power of two): 0 empty, else
  // hash(text) << 32 | (id + 1). Allocated zeroed by calloc, so a large
  // table costs memory only as its slots are used.
  std::unique_ptr<std::uint64_t[], FreeSlots> slots_;
  std::size_t slot_count_ = 0;
};

}  // namespace velmaris
