#pragma once

// A lock for a file that several commands and several processes change (the
// undo manifest on a drive, the sync record): held around each read, change
// and rewrite, so that no writer loses another's change.
//
// It is two locks taken in order: a mutex of this process, keyed by the
// device and inode of the lock's target (so every spelling of one folder,
// through links, ".." or a bind mount, takes the same one), then flock on a
// descriptor of the target, which every other process that locks it so
// honours. The mutex keeps this process's threads apart on every file system,
// also where flock only tells processes apart (NFS and CIFS turn it into a
// per-process lock) or is refused; flock keeps the processes apart.
//
// The lock is advisory: it keeps out only writers that lock the same target.
// Blocks until it is free. Not recursive: a thread that holds a target's lock
// must not lock it again (it would wait for itself).

#include <sys/types.h>

#include <filesystem>
#include <mutex>

#include "core/fs/file.h"
#include "core/result.h"

namespace velmaris {

class MachineLock {
 public:
  MachineLock(MachineLock&&) noexcept = default;
  MachineLock& operator=(MachineLock&&) = delete;
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;
  ~MachineLock() = default;

  // False when the file system refused flock on the target (ENOLCK,
  // EOPNOTSUPP, EINVAL, or EBADF where it takes an exclusive lock only on a
  // file open for writing, as NFS does): only this process's threads are
  // kept out then. (Linux keeps flock on a folder itself, on NFS and CIFS
  // too, so a folder's lock is refused rarely.)
  bool across_processes() const { return across_processes_; }

 private:
  friend Result<MachineLock> lock_machine_wide(const std::filesystem::path&, bool);
  MachineLock(std::unique_lock<std::mutex> in_process, fs::File target, bool across_processes);

  // Destroyed in reverse order: the descriptor (and with it the flock)
  // first, then the mutex.
  std::unique_lock<std::mutex> in_process_;
  fs::File target_;
  bool across_processes_ = false;
};

// Locks `target`, an existing folder or file (links followed), for this
// process's threads and for every process that locks it through this call.
// With `create_file`, a missing `target` is created as an empty regular file
// (mode 0666 before the umask) to serve as a lock file; its folder must exist.
// Fails with the OS text when `target` cannot be opened (or created; a path
// with a NUL byte: "Invalid argument (os error 22)"), and with "Not a file or
// folder: {target}" for anything else (a FIFO, a device).
// Never changes the target's content.
[[nodiscard]] Result<MachineLock> lock_machine_wide(const std::filesystem::path& target, bool create_file = false);

}  // namespace velmaris
