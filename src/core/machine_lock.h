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
// The wait is bounded: one deadline, machine_lock_wait() from the call,
// serves both halves. The mutex is waited for until the deadline; flock is
// tried without blocking, again after a short pause that grows (up to a
// tenth of a second), until the deadline, once more at it. A lock still held
// elsewhere then is a failure of its own (MachineLockError::busy), so that
// each caller answers its own "busy" text; nothing is held or changed.
// Another process's release is seen within that pause, and a process that
// waits in a blocking flock may be served first.
//
// The lock is advisory: it keeps out only writers that lock the same target.
// Not recursive: a thread that holds a target's lock and locks it again
// waits for itself, until the deadline (busy).
//
// Thread safety: every function may be called from any thread.

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/fs/file.h"

namespace velmaris {

// How long lock_machine_wide waits unless set_machine_lock_wait says
// otherwise.
inline constexpr std::chrono::milliseconds kDefaultMachineLockWait{10'000};

// The longest wait of the lock_machine_wide calls that start from now on, in
// this process (those waiting already keep their deadline). For tests, which
// set a short one; a negative wait counts as zero (one try of each half).
void set_machine_lock_wait(std::chrono::milliseconds wait);
std::chrono::milliseconds machine_lock_wait();

// Why lock_machine_wide holds nothing.
struct MachineLockError {
  // Another thread of this process, or another process, held the lock for
  // the whole wait. `text` is then "Resource temporarily unavailable (os
  // error 11)"; callers answer their own busy text instead.
  bool busy = false;
  // The OS text, or "Not a file or folder: {target}".
  std::string text;
};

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
  friend std::expected<MachineLock, MachineLockError> lock_machine_wide(const std::filesystem::path&, bool);
  MachineLock(std::unique_lock<std::timed_mutex> in_process, fs::File target, bool across_processes);

  // Destroyed in reverse order: the descriptor (and with it the flock)
  // first, then the mutex.
  std::unique_lock<std::timed_mutex> in_process_;
  fs::File target_;
  bool across_processes_ = false;
};

// Locks `target`, an existing folder or file (links followed), for this
// process's threads and for every process that locks it through this call,
// waiting at most machine_lock_wait() for a holder to let go.
// With `create_file`, a missing `target` is created as an empty regular file
// (mode 0666 before the umask) to serve as a lock file; its folder must exist.
// Fails, not busy, with the OS text when `target` cannot be opened (or
// created; a path with a NUL byte: "Invalid argument (os error 22)"), and
// with "Not a file or folder: {target}" for anything else (a FIFO, a
// device); those fail at once. Fails busy as said above.
// Never changes the target's content.
[[nodiscard]] std::expected<MachineLock, MachineLockError> lock_machine_wide(const std::filesystem::path& target,
                                                                             bool create_file = false);

}  // namespace velmaris
