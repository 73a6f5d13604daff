#include "scanner/scan/scan_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace velmaris::scanner {
namespace {

using std::chrono::steady_clock;

// Whether no scan is under way, without waiting.
bool none_under_way(ScanControl& scans) { return scans.wait_until_ended(steady_clock::now()); }

TEST(ScanControlTest, ABeginClearsTheFlagAndCountsTheScanUntilItsValueIsGone) {
  ScanControl scans;
  EXPECT_TRUE(none_under_way(scans));
  scans.cancel();
  std::optional<ScanControl::Running> running = scans.begin();
  ASSERT_TRUE(running.has_value());
  EXPECT_FALSE(scans.cancel_flag().load());
  EXPECT_FALSE(none_under_way(scans));

  // Moved, it still counts once.
  std::optional<ScanControl::Running> moved(std::move(running));
  running.reset();
  EXPECT_FALSE(none_under_way(scans));
  moved.reset();
  EXPECT_TRUE(none_under_way(scans));
}

// A scan that began before the stop sees the stop's flag (its begin cannot
// clear it afterwards), and none begins after it.
TEST(ScanControlTest, AStopCancelsTheScansUnderWayForGoodAndRefusesNewOnes) {
  ScanControl scans;
  std::optional<ScanControl::Running> running = scans.begin();
  ASSERT_TRUE(running.has_value());
  scans.stop();
  EXPECT_TRUE(scans.cancel_flag().load());
  EXPECT_FALSE(scans.begin().has_value());
  EXPECT_TRUE(scans.cancel_flag().load());
  EXPECT_FALSE(none_under_way(scans));
  running.reset();
  EXPECT_TRUE(none_under_way(scans));
}

TEST(ScanControlTest, AWaitEndsWhenTheLastScanEndsOnAnotherThread) {
  ScanControl scans;
  std::optional<ScanControl::Running> first = scans.begin();
  std::optional<ScanControl::Running> second = scans.begin();
  first.reset();
  EXPECT_FALSE(none_under_way(scans));
  std::thread scan_thread([&] { second.reset(); });
  // Far beyond the reset; the wait ends with it.
  EXPECT_TRUE(scans.wait_until_ended(steady_clock::now() + std::chrono::minutes(5)));
  scan_thread.join();
}

}  // namespace
}  // namespace velmaris::scanner
