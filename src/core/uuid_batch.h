#pragma once

// Version-4 UUIDs in bulk, for work that makes one per item (a scan makes
// one per file). The text is the same as new_uuid_v4's (lower-case
// hyphenated, version 4, variant 10xx), but the random bytes are drawn from
// the kernel's generator (getrandom) 4 KiB at a time: libuuid spends several
// system calls on every id, which costs a scan of a million files seconds.
//
// Not thread-safe: each thread uses its own UuidV4Batch.

#include <array>
#include <cstddef>
#include <string>

namespace velmaris {

class UuidV4Batch {
 public:
  // Replaces `out` with a new id of 36 characters. Cannot fail: where the
  // kernel's generator is unavailable, libuuid provides the random bytes.
  void next(std::string& out);

 private:
  void refill();

  std::array<unsigned char, 4096> pool_{};
  std::size_t used_ = pool_.size();
};

}  // namespace velmaris
