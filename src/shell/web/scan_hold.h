#pragma once

// velmaris-web's hold on a scan, for tests that need a scan to still be
// running when they act (Cancel during a walk, the progress shown): once
// armed, the next "scan-progress" event is delivered and then its sender,
// the scan's walk, waits until released. Only the test routes arm and
// release it; unarmed, it only passes events on.
//
// It sits between the command dispatcher and the event hub. Holding the
// sender is its whole purpose, so unlike other event sinks its emit may
// block: only the one armed event's sender, only until release().
//
// Thread safety: every member may be called from any thread.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "ipc/event_sink.h"

namespace velmaris::shell::web {

class ScanHold final : public ipc::EventSink {
 public:
  // `events` must outlive the hold.
  explicit ScanHold(ipc::EventSink& events) : events_(events) {}
  ScanHold(const ScanHold&) = delete;
  ScanHold& operator=(const ScanHold&) = delete;

  // Passes the event on; when armed and it is "scan-progress", disarms and
  // waits for release().
  void emit(std::string_view event, std::string payload_json) override;

  // The next "scan-progress" event holds its sender.
  void arm();
  // Lets a held sender go on, and disarms.
  void release();

 private:
  ipc::EventSink& events_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool armed_ = false;
  std::uint64_t releases_ = 0;
};

}  // namespace velmaris::shell::web
