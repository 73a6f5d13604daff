#pragma once

// The scans of a process: the cancel flag their walks read, and a count of
// the scans under way, so that a process that ends (a stop signal, a closed
// window) can cancel them and wait for them to end as cancelled scans do,
// leaving nothing, rather than end under them.
//
// Thread safety: every member may be called from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace velmaris::scanner {

class ScanControl {
 public:
  // One scan counted as under way, from begin() until this is destroyed.
  class Running {
   public:
    Running(Running&& other) noexcept;
    Running& operator=(Running&&) = delete;
    ~Running();

   private:
    friend class ScanControl;
    explicit Running(ScanControl& control) : control_(&control) {}
    ScanControl* control_;
  };

  ScanControl() = default;
  ScanControl(const ScanControl&) = delete;
  ScanControl& operator=(const ScanControl&) = delete;

  // A scan starts: clears the cancel flag and counts the scan while the
  // returned value lives. Empty once stop() was called: the scan must not
  // start.
  [[nodiscard]] std::optional<Running> begin();

  // Sets the cancel flag: every scan under way stops at its walk's next
  // entry. The next begin() clears it.
  void cancel() { cancel_.store(true, std::memory_order_relaxed); }

  // The flag the walks read (WalkHooks::cancel).
  const std::atomic<bool>& cancel_flag() const { return cancel_; }

  // For the end of the process: sets the cancel flag for good, and every
  // later begin() is refused. Never blocks.
  void stop();

  // Waits until no scan is under way or `deadline` has passed; returns
  // whether none is. A scan in its last phase (scan_drive.h) does not see
  // the flag, so it is waited for too.
  bool wait_until_ended(std::chrono::steady_clock::time_point deadline);

 private:
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t running_ = 0;  // guarded by mutex_
  bool stopped_ = false;     // guarded by mutex_
};

}  // namespace velmaris::scanner
