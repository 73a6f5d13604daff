/*
 * Hands out version-4 UUID text from a 4096-byte pool of random bytes, 16 per id, so one refill
 * serves 256 ids. next refills only when fewer than 16 unused bytes remain. refill keeps whatever
 * getrandom delivers and fills the remaining whole 16-byte slots from libuuid.
 */
#include "core/uuid_batch.h"

#include <sys/random.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstring>

namespace velmaris {
namespace {

constexpr std::size_t kIdBytes = 16;
constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void UuidV4Batch::refill() {
  std::size_t filled = 0;
  while (filled < pool_.size()) {
    const ssize_t got = ::getrandom(pool_.data() + filled, pool_.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  // The loop starts where getrandom stopped, so after a failed read the rest of the pool comes
  // from libuuid in whole ids.
  for (; filled + kIdBytes <= pool_.size(); filled += kIdBytes) {
    uuid_t bytes;
    uuid_generate_random(bytes);
    std::memcpy(pool_.data() + filled, bytes, kIdBytes);
  }
  used_ = 0;
}

void UuidV4Batch::next(std::string& out) {
  // used_ starts at the pool size, so the first call refills.
  if (used_ + kIdBytes > pool_.size()) refill();
  unsigned char bytes[kIdBytes];
  std::memcpy(bytes, pool_.data() + used_, kIdBytes);
  used_ += kIdBytes;
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 10xx

  out.resize(36);
  std::size_t at = 0;
  for (std::size_t i = 0; i < kIdBytes; ++i) {
    // A hyphen before bytes 4, 6, 8 and 10 puts the hyphens at text positions 8, 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) out[at++] = '-';
    out[at++] = kHex[bytes[i] >> 4];
    out[at++] = kHex[bytes[i] & 0x0F];
  }
}

}  // namespace velmaris
