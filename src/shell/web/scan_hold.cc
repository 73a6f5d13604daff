/*
 * Every event is passed on first, so a held sender has already delivered its progress event. The
 * releases_ count lets the waiter tell a real release() from a spurious wakeup.
 */
#include "shell/web/scan_hold.h"

#include <utility>

namespace velmaris::shell::web {

void ScanHold::emit(std::string_view event, std::string payload_json) {
  events_.emit(event, std::move(payload_json));
  if (event != "scan-progress") return;
  std::unique_lock lock(mutex_);
  if (!armed_) return;
  armed_ = false;
  const std::uint64_t held_at = releases_;
  released_.wait(lock, [&] { return releases_ != held_at; });
}

void ScanHold::arm() {
  std::lock_guard lock(mutex_);
  armed_ = true;
}

void ScanHold::release() {
  std::lock_guard lock(mutex_);
  armed_ = false;
  ++releases_;
  released_.notify_all();
}

}  // namespace velmaris::shell::web
