/*
 * Checks the two clocks behind the Clock interface: a FixedClock returns exactly the time it was
 * given until advanced or set, and a SystemClock, called through the interface, returns a time
 * between two readings of std::chrono::system_clock.
 */
#include "core/clock.h"

#include <chrono>

#include <gtest/gtest.h>

namespace velmaris {
namespace {

using namespace std::chrono_literals;

TEST(ClockTest, FixedClockStaysWhereSetToTheNanosecond) {
  // The trailing nanosecond shows the clock keeps full nanosecond precision.
  const TimePoint start = std::chrono::sys_days{2026y / 12 / 14} + 9h + 15min + 56s + 1ns;
  FixedClock clock(start);
  EXPECT_EQ(clock.now(), start);
  EXPECT_EQ(clock.now(), start);
  clock.advance(1500ms);
  EXPECT_EQ(clock.now(), start + 1500ms);
  clock.set(TimePoint{});
  EXPECT_EQ(clock.now(), TimePoint{});
  clock.advance(-1ns);
  EXPECT_EQ(clock.now(), TimePoint{} - 1ns);
}

TEST(ClockTest, SystemClockReadsTheRealClock) {
  const SystemClock clock;
  const Clock& as_interface = clock;
  const TimePoint before = std::chrono::system_clock::now();
  const TimePoint now = as_interface.now();
  const TimePoint after = std::chrono::system_clock::now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace velmaris
