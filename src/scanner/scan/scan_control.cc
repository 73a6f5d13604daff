#include "scanner/scan/scan_control.h"

#include <utility>

namespace velmaris::scanner {

ScanControl::Running::Running(Running&& other) noexcept : control_(std::exchange(other.control_, nullptr)) {}

ScanControl::Running::~Running() {
  if (control_ == nullptr) return;
  std::lock_guard lock(control_->mutex_);
  if (--control_->running_ == 0) control_->ended_.notify_all();
}

std::optional<ScanControl::Running> ScanControl::begin() {
  std::lock_guard lock(mutex_);
  if (stopped_) return std::nullopt;
  // Cleared under the lock: a stop() that counted this scan as under way
  // set the flag after this, so the scan sees it.
  cancel_.store(false, std::memory_order_relaxed);
  ++running_;
  return Running(*this);
}

void ScanControl::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  cancel_.store(true, std::memory_order_relaxed);
}

bool ScanControl::wait_until_ended(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return ended_.wait_until(lock, deadline, [this] { return running_ == 0; });
}

}  // namespace velmaris::scanner
