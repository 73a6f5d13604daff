#include "shell/web/scan_hold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmaris::shell::web {
namespace {

// Records the events passed on, for a test to wait on.
class RecordingSink final : public ipc::EventSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.push_back(std::string(event) + " " + payload_json);
    changed_.notify_all();
  }
  void wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return events_.size() >= count; });
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

TEST(ScanHoldTest, UnarmedItOnlyPassesEventsOn) {
  RecordingSink sink;
  ScanHold hold(sink);
  hold.emit("scan-progress", "1");
  hold.release();  // nothing held: no effect on what follows
  hold.emit("other", "2");
  EXPECT_EQ(sink.events(), (std::vector<std::string>{"scan-progress 1", "other 2"}));
}

TEST(ScanHoldTest, HoldsTheSenderOfTheNextProgressEventUntilReleased) {
  RecordingSink sink;
  ScanHold hold(sink);
  hold.arm();
  hold.emit("other", "0");  // not a scan's event: passes
  std::atomic<bool> returned = false;
  std::thread walk([&] {
    hold.emit("scan-progress", "500");
    returned = true;
    hold.emit("scan-progress", "1000");  // held once only
  });
  sink.wait_for(2);  // the held event itself reached the page
  EXPECT_FALSE(returned.load());
  hold.release();
  walk.join();
  EXPECT_EQ(sink.events(), (std::vector<std::string>{"other 0", "scan-progress 500", "scan-progress 1000"}));
}

}  // namespace
}  // namespace velmaris::shell::web
