#pragma once

// Version-4 UUIDs in bulk, for code that makes one per row of a large batch
// (a scan's file rows). new_uuid_v4 pays for a system call and libuuid's
// per-call set-up on every id; this source draws the kernel's random bytes
// (getrandom) 4 KiB at a time, 256 ids per call.
//
// Not thread-safe: one source per batch. Never fails: should getrandom fail,
// the id comes from new_uuid_v4 instead.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmaris {

class UuidSource {
 public:
  UuidSource() = default;
  UuidSource(const UuidSource&) = delete;
  UuidSource& operator=(const UuidSource&) = delete;

  // A random version-4 UUID, lower-case hyphenated, 36 characters, the same
  // form as new_uuid_v4.
  std::string next();
  // The same, written over `out` (its buffer reused: no allocation per id).
  void next(std::string& out);

 private:
  static constexpr std::size_t kBytesPerId = 16;
  std::array<std::uint8_t, 4096> pool_{};
  std::size_t used_ = pool_.size();  // bytes of pool_ already handed out
};

}  // namespace velmaris
