// The runtime and the dispatcher under concurrent calls: blocking work never
// holds up a direct command, and one command's exception rejects only its call.

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ipc/catalogue.h"
#include "support/assert_ok.h"
#include "ipc/dispatch_harness.h"

namespace velmaris::ipc {
namespace command {
// Test-only rows: t_held is blocking with one string key, t_direct is a task without parameters,
// and the two throwing rows cover one of each kind.
VELMARIS_DEFINE_COMMAND_ROW(t_held, kBlocking, (std::string, label))
VELMARIS_DEFINE_COMMAND_ROW(t_direct, kTask)
VELMARIS_DEFINE_COMMAND_ROW(t_throws, kBlocking)
VELMARIS_DEFINE_COMMAND_ROW(t_throws_direct, kTask)
}  // namespace command

namespace {

using testing::DispatchHarness;

// Twenty blocking calls each count down and then wait on release, while only two workers exist.
// all_started can reach zero only when all twenty handlers run at the same time. t_direct must
// then be answered while they are all still held.
TEST(RuntimeTest, DirectCommandIsAnsweredWhileBlockingCommandsAreHeld) {
  constexpr int kHeld = 20;
  // Fewer workers than held calls: the held calls must not occupy them.
  DispatchHarness harness({.worker_threads = 2});
  std::latch all_started(kHeld);
  std::latch release(1);
  harness.registry().bind<command::t_held>([&](const std::string& label) -> Result<std::string> {
    all_started.count_down();
    release.wait();
    return label;
  });
  harness.registry().bind<command::t_direct>([]() -> Result<std::string> { return std::string("direct"); });

  std::vector<std::future<Result<std::string>>> held;
  for (int i = 0; i < kHeld; ++i) {
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    held.push_back(answer->get_future());
    ASSERT_TRUE(harness.dispatcher().dispatch_command(
        "t_held", JsonArgs{R"({"label":")" + std::to_string(i) + R"("})"},
        [answer](Result<std::string> result) { answer->set_value(std::move(result)); }));
  }
  // This wait returns only once the blocking pool has started all twenty calls. Release comes
  // after the direct answer, so a stuck pool shows up as a hang here.
  all_started.wait();  // all 20 run at once on the blocking pool

  auto direct = harness.call("t_direct", JsonArgs{"{}"});
  ASSERT_TRUE(direct.has_value());
  ASSERT_OK(*direct);
  EXPECT_EQ(**direct, R"("direct")");

  release.count_down();
  for (int i = 0; i < kHeld; ++i) {
    Result<std::string> answer = held[i].get();
    ASSERT_OK(answer);
    // Answers are JSON-encoded, hence the quotes around each label.
    EXPECT_EQ(*answer, "\"" + std::to_string(i) + "\"");
  }
}

// Exceptions from a blocking handler and from a task handler both become "Task error: " followed
// by what(). Three rounds, each with a normal call after the throws, check that the runtime keeps
// serving.
TEST(RuntimeTest, ThrowingCommandRejectsOnlyItsOwnCall) {
  DispatchHarness harness;
  harness.registry().bind<command::t_throws>([]() -> Result<std::string> {
    throw std::runtime_error("disk vanished");
  });
  harness.registry().bind<command::t_throws_direct>([]() -> Result<std::string> {
    throw std::out_of_range("index 7");
  });
  harness.registry().bind<command::t_held>([](const std::string& label) -> Result<std::string> { return label; });

  for (int round = 0; round < 3; ++round) {
    auto thrown = harness.call("t_throws", JsonArgs{"{}"});
    ASSERT_TRUE(thrown.has_value());
    EXPECT_ERR(*thrown, "Task error: disk vanished");
    auto thrown_direct = harness.call("t_throws_direct", JsonArgs{"{}"});
    ASSERT_TRUE(thrown_direct.has_value());
    EXPECT_ERR(*thrown_direct, "Task error: index 7");
    auto fine = harness.call("t_held", JsonArgs{R"({"label":"still here"})"});
    ASSERT_TRUE(fine.has_value());
    ASSERT_OK(*fine);
    EXPECT_EQ(**fine, R"("still here")");
  }
}

// With max_blocking_threads 3, six jobs are spawned on a runtime with one worker. The count is
// read once three jobs are running and waiting. The other three still finish after release, as
// finished reaching 6 shows.
TEST(RuntimeTest, BlockingPoolStopsGrowingAtItsLimit) {
  Runtime runtime({.worker_threads = 1, .max_blocking_threads = 3});
  std::latch three_running(3);
  std::latch release(1);
  std::atomic<int> finished{0};
  std::promise<void> all_done;
  for (int i = 0; i < 6; ++i) {
    runtime.spawn_blocking([&] {
      three_running.count_down();
      release.wait();
      // The increment is atomic, so exactly one job sees 6 and sets the promise, which can be set
      // only once.
      if (++finished == 6) all_done.set_value();
    });
  }
  three_running.wait();
  EXPECT_EQ(runtime.blocking_thread_count(), 3u);
  release.count_down();
  all_done.get_future().wait();
  EXPECT_EQ(finished.load(), 6);
}

}  // namespace
}  // namespace velmaris::ipc
