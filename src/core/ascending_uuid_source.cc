#include "core/ascending_uuid_source.h"

#include <sys/random.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace velmaris {
namespace {

using U128 = unsigned __int128;

constexpr int kFreeBits = 122;
constexpr U128 kFreeMask = (U128{1} << kFreeBits) - 1;
constexpr std::size_t kStepRandomBytes = 6;  // 48 random bits per step

void kernel_random(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::getrandom(buffer.data() + filled, buffer.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  // Without the kernel's source, libuuid's generator fills the rest.
  while (filled < buffer.size()) {
    uuid_t bytes;
    uuid_generate_random(bytes);
    const std::size_t take = std::min(sizeof bytes, buffer.size() - filled);
    std::memcpy(buffer.data() + filled, bytes, take);
    filled += take;
  }
}

// The free bits in text order: bytes 0-5, the low nibble of byte 6 (its high
// nibble is the version), byte 7, the low six bits of byte 8 (its top two are
// the variant), bytes 9-15. Reading them from the top down keeps the order of
// the numbers the order of the texts.
void write_text(U128 value, std::string& out) {
  std::uint8_t bytes[16];
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (74 + 8 * (5 - i)));
  bytes[6] = static_cast<std::uint8_t>(0x40 | ((value >> 70) & 0x0F));
  bytes[7] = static_cast<std::uint8_t>(value >> 62);
  bytes[8] = static_cast<std::uint8_t>(0x80 | ((value >> 56) & 0x3F));
  for (int i = 9; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (15 - i)));

  static constexpr char kHex[] = "0123456789abcdef";
  out.assign(36, '-');
  std::size_t at = 0;
  for (std::uint8_t byte : bytes) {
    if (at == 8 || at == 13 || at == 18 || at == 23) ++at;  // keep the hyphen
    out[at++] = kHex[byte >> 4];
    out[at++] = kHex[byte & 0x0F];
  }
}

// The free bits of a UUID text, the inverse of write_text; nothing for a
// text that is not a UUID.
std::optional<U128> read_text(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::uint8_t bytes[16];
  std::size_t at = 0;
  for (std::uint8_t& byte : bytes) {
    if (at == 8 || at == 13 || at == 18 || at == 23) {
      if (text[at] != '-') return std::nullopt;
      ++at;
    }
    int value = 0;
    for (int digit = 0; digit < 2; ++digit, ++at) {
      const char c = text[at];
      const int nibble = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
      if (nibble < 0) return std::nullopt;
      value = value * 16 + nibble;
    }
    byte = static_cast<std::uint8_t>(value);
  }
  U128 value = 0;
  for (int i = 0; i < 6; ++i) value |= U128{bytes[i]} << (74 + 8 * (5 - i));
  value |= U128{bytes[6] & 0x0Fu} << 70;
  value |= U128{bytes[7]} << 62;
  value |= U128{bytes[8] & 0x3Fu} << 56;
  for (int i = 9; i < 16; ++i) value |= U128{bytes[i]} << (8 * (15 - i));
  return value;
}

}  // namespace

AscendingUuidSource::AscendingUuidSource() : AscendingUuidSource(kernel_random) {}

AscendingUuidSource::AscendingUuidSource(RandomBytes random) : random_(std::move(random)) {}

std::uint64_t AscendingUuidSource::random_bits(std::size_t bytes) {
  if (used_ + bytes > pool_.size()) {
    random_(pool_);
    used_ = 0;
  }
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < bytes; ++i) bits = (bits << 8) | pool_[used_ + i];
  used_ += bytes;
  return bits;
}

std::string AscendingUuidSource::next() {
  std::string text;
  next(text);
  return text;
}

void AscendingUuidSource::start_above(std::string_view id) {
  if (started_) return;
  const std::optional<U128> floor = read_text(id);
  if (!floor) return;
  value_ = *floor;
  above_ = true;
}

void AscendingUuidSource::next(std::string& out) {
  if (!started_ && above_) {
    const U128 high = random_bits(8);  // 64 + 36 random bits above the floor
    const U128 low = random_bits(5) >> 4;
    value_ = (value_ + 1 + ((high << 36) | low)) & kFreeMask;
    started_ = true;
  } else if (!started_) {
    const U128 high = random_bits(8);
    const U128 low = random_bits(8);
    value_ = ((high << 64) | low) & kFreeMask;
    started_ = true;
  } else {
    value_ = (value_ + 1 + random_bits(kStepRandomBytes)) & kFreeMask;
  }
  write_text(value_, out);
}

}  // namespace velmaris
