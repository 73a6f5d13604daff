/*
 * Hands out version-4 UUID text from a 4096-byte pool, 16 bytes per id. When the pool cannot be
 * refilled, the whole id comes from new_uuid_v4 instead. used_ then stays past the end, so the
 * next call tries getrandom again.
 */
#include "core/uuid_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "core/uuid.h"

namespace velmaris {
namespace {

// Fills `buffer` from the kernel's random source; false when it cannot.
bool fill_random(std::uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    // A short read simply loops for the rest, and EINTR retries; any other error gives up on the
    // whole buffer.
    const ssize_t got = ::getrandom(buffer + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::string UuidSource::next() {
  std::string text;
  next(text);
  return text;
}

void UuidSource::next(std::string& out) {
  if (used_ + kBytesPerId > pool_.size()) {
    if (!fill_random(pool_.data(), pool_.size())) {
      out = new_uuid_v4();
      return;
    }
    used_ = 0;
  }
  std::uint8_t bytes[kBytesPerId];
  std::memcpy(bytes, pool_.data() + used_, kBytesPerId);
  used_ += kBytesPerId;
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789abcdef";
  // The text starts as 36 hyphens, and the loop skips positions 8, 13, 18 and 23, so those hyphens
  // stay. For example, after 4 bytes at is 8, moves to 9, and the fifth byte fills 9 and 10.
  out.assign(36, '-');
  std::size_t at = 0;
  for (std::size_t i = 0; i < kBytesPerId; ++i) {
    if (at == 8 || at == 13 || at == 18 || at == 23) ++at;  // keep the hyphen
    out[at++] = kHex[bytes[i] >> 4];
    out[at++] = kHex[bytes[i] & 0x0F];
  }
}

}  // namespace velmaris
