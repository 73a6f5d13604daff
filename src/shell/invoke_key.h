#pragma once

// The per-run invoke key: 16 random bytes written as 20 Z85 characters. Every
// IPC call must carry it; both hosts compare it with keys_equal. The key is
// never written to disk and never logged.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmaris::shell {

inline constexpr std::size_t kInvokeKeyBytes = 16;
inline constexpr std::size_t kInvokeKeyLength = 20;

// Z85 (ZeroMQ's Base-85): each 4 bytes, read as a big-endian number, become 5
// base-85 digits, most significant first, from the alphabet
// "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#".
// REQUIRES: bytes.size() is a multiple of 4.
std::string z85_encode(std::span<const std::uint8_t> bytes);

// The entropy source, with the contract of getrandom(2). Tests replace it to
// inject short reads, EINTR and failures.
using GetrandomFn = std::function<ssize_t(void* buffer, std::size_t length, unsigned flags)>;

// The system's getrandom(2).
ssize_t system_getrandom(void* buffer, std::size_t length, unsigned flags);

// Fills `out` from the entropy source in requests of at most 256 bytes (the
// size getrandom(2) serves without being interrupted), retrying EINTR and
// continuing after short reads. Fails with
// "Cannot read random bytes: {strerror} (os error {errno})".
Status fill_random(std::span<std::uint8_t> out, const GetrandomFn& getrandom_fn = system_getrandom);

// A fresh invoke key: 16 bytes from the entropy source, Z85-encoded (20
// characters). Fails with the text of fill_random.
Result<std::string> generate_invoke_key(const GetrandomFn& getrandom_fn = system_getrandom);

// Compares two keys in time that depends only on their lengths, never on
// where their contents differ. Keys of different lengths are unequal.
bool keys_equal(std::string_view a, std::string_view b);

}  // namespace velmaris::shell
