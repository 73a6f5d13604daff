/*
 * Produces the per-run invoke key and compares presented keys with it. generate_invoke_key fills a
 * 16-byte buffer through fill_random, which loops over an injectable getrandom-style function. It
 * then Z85-encodes the buffer with z85_encode and wipes the raw bytes.
 */
#include "shell/invoke_key.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>

#include <openssl/crypto.h>

namespace velmaris::shell {
namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kZ85Alphabet.size() == 85);

constexpr std::size_t kMaxRequest = 256;

}  // namespace

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  assert(bytes.size() % 4 == 0);
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  // Each group of 4 bytes is read as one big-endian 32-bit value and written as 5 base-85 digits,
  // so 16 bytes give 20 characters; bytes past the last full group would be dropped, hence the
  // assert.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    std::array<char, 5> digits{};
    // Digits are filled from the right: bytes 00 00 00 55 (value 85) leave remainders 0, then 1,
    // then zeros, giving "00010".
    for (std::size_t d = digits.size(); d-- > 0;) {
      digits[d] = kZ85Alphabet[value % 85];
      value /= 85;
    }
    out.append(digits.data(), digits.size());
  }
  return out;
}

ssize_t system_getrandom(void* buffer, std::size_t length, unsigned flags) {
  return ::getrandom(buffer, length, flags);
}

Status fill_random(std::span<std::uint8_t> out, const GetrandomFn& getrandom_fn) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const std::size_t request = std::min(kMaxRequest, out.size() - filled);
    const ssize_t got = getrandom_fn(out.data() + filled, request, 0);
    if (got < 0) {
      const int error = errno;
      // An interrupted call filled nothing, so the same request is simply repeated.
      if (error == EINTR) continue;
      return Err("Cannot read random bytes: {} (os error {})", std::strerror(error), error);
    }
    // A short read advances only by what arrived; the next request asks for the rest, capped at
    // 256 bytes.
    filled += static_cast<std::size_t>(got);
  }
  return Ok();
}

Result<std::string> generate_invoke_key(const GetrandomFn& getrandom_fn) {
  std::array<std::uint8_t, kInvokeKeyBytes> bytes{};
  Status filled = fill_random(bytes, getrandom_fn);
  if (!filled) return std::unexpected(filled.error());
  std::string key = z85_encode(bytes);
  // Wiped so the stack buffer does not keep the key's raw bytes after return.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return key;
}

bool keys_equal(std::string_view a, std::string_view b) {
  // The length of a key is public (always 20); only the contents are secret.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velmaris::shell
