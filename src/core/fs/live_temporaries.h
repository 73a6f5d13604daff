#pragma once

// This process's own record of the temporary files and folders it is still
// writing, which its leftover sweeps consult besides the lock.
//
// flock keeps a sweep off a temporary that another open of the file holds.
// Where a file system turns flock into a lock of the whole process (NFS and
// CIFS map it onto POSIX record locks), a sweep on one thread is granted the
// lock of a temporary that another thread of this process is still filling.
// So every temporary is also held here, by its device and inode, from its
// creation until its writer has renamed it into place or removed its name,
// and a sweep holds a candidate here, after its lock, until it has removed
// it. A file is held by its writers or by one sweep, never both: whichever
// comes first keeps the other off, as flock does between processes. A name
// is no key: it may be taken again once its file is gone.
//
// Thread-safe.

#include <cstdint>
#include <optional>

#include "core/fs/file_system.h"

namespace velmaris::fs {

class LiveTemporaryHold {
 public:
  // Holds the file that `status` describes (fstat of the open file) for its
  // writer; none while a sweep of this process holds it (that sweep is about
  // to remove it). Writers never keep one another off: an inode freed and
  // taken again while an earlier hold of it is being let go holds twice.
  static std::optional<LiveTemporaryHold> for_writer(const FileStatus& status);
  // Holds it for a sweep; none while a writer or another sweep of this
  // process holds it.
  static std::optional<LiveTemporaryHold> for_sweep(const FileStatus& status);

  LiveTemporaryHold() = default;  // holds nothing
  LiveTemporaryHold(LiveTemporaryHold&& other) noexcept;
  LiveTemporaryHold& operator=(LiveTemporaryHold&& other) noexcept;
  LiveTemporaryHold(const LiveTemporaryHold&) = delete;
  LiveTemporaryHold& operator=(const LiveTemporaryHold&) = delete;
  ~LiveTemporaryHold() { release(); }

  // Lets the file go; does nothing when nothing is held. A writer lets go
  // only once the temporary has been placed (renamed to its target: it keeps
  // its inode there) or its name removed.
  void release();

 private:
  enum class Holder { kNone, kWriter, kSweep };
  LiveTemporaryHold(Holder holder, std::uint64_t device, std::uint64_t inode)
      : holder_(holder), device_(device), inode_(inode) {}
  static std::optional<LiveTemporaryHold> take(Holder holder, const FileStatus& status);

  Holder holder_ = Holder::kNone;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

}  // namespace velmaris::fs
