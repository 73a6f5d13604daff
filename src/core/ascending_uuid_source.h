#pragma once

// Version-4 UUIDs for the rows of one batch (a scan's files), each greater
// than the one before as text. A database whose primary key is such an id
// then adds each row at the end of the key's B-tree instead of splitting
// pages all over it.
//
// The 122 bits of a version-4 UUID that are not its version and variant are
// read as one number. The first id of a source is that number drawn at
// random (all 122 bits); every further id adds 1 plus 48 fresh random bits.
// So a source never repeats itself (its ids are distinct as long as the sum
// of its steps stays below 2^122, i.e. for far more ids than any batch has),
// and two sources collide only if their random starts fall within a batch's
// span of each other, a chance of about 2^-40 for two scans of a hundred
// million files each. The number counts modulo 2^122: in the improbable case
// that a start lies within the span of the top, the ids wrap around once and
// are ascending on each side of the wrap, still distinct.
//
// Random bytes come from the kernel (getrandom), 4 KiB at a time; should it
// fail, from libuuid's generator. Not thread-safe: one source per batch.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace velmaris {

class AscendingUuidSource {
 public:
  // Fills its argument with random bytes. Replaceable for tests.
  using RandomBytes = std::function<void(std::span<std::uint8_t>)>;

  AscendingUuidSource();
  explicit AscendingUuidSource(RandomBytes random);
  AscendingUuidSource(const AscendingUuidSource&) = delete;
  AscendingUuidSource& operator=(const AscendingUuidSource&) = delete;

  // Before the first id: the ids start above `id` instead of at random, at
  // `id` (read as the 122 free bits of a UUID text) plus 1 plus 100 random
  // bits, so that rows added to a table whose largest id is `id` append to
  // its id index. Two sources started above the same id collide only if
  // their random offsets fall within a batch's span of each other (about
  // 2^-34 for a million ids each), and a table gains about 2^23 batches
  // before its ids wrap around the top; past that (which costs only speed)
  // its largest id stays at the top and each later batch starts low, no
  // longer appending. A text that is not a UUID (36 characters, hex digits
  // with hyphens at 8, 13, 18 and 23) is ignored: the start stays random.
  // No effect once ids were given out.
  void start_above(std::string_view id);

  // The next id: a version-4 UUID, lower-case hyphenated, 36 characters,
  // greater (as text) than the previous one of this source but for the wrap
  // described above.
  std::string next();
  // The same, written over `out` (its buffer reused: no allocation per id).
  void next(std::string& out);

 private:
  std::uint64_t random_bits(std::size_t bytes);

  RandomBytes random_;
  std::array<std::uint8_t, 4096> pool_{};
  std::size_t used_ = pool_.size();  // bytes of pool_ already handed out
  unsigned __int128 value_ = 0;      // the 122 free bits of the last id
  bool started_ = false;
  bool above_ = false;  // start_above gave value_ the floor of the first id
};

}  // namespace velmaris
