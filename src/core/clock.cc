/*
 * Reads the real clock directly; the fixed clock rebuilds a time point from its stored nanosecond
 * count.
 */
#include "core/clock.h"

namespace velmaris {

TimePoint SystemClock::now() const { return std::chrono::system_clock::now(); }

TimePoint FixedClock::now() const {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::nanoseconds(nanoseconds_.load())));
}

}  // namespace velmaris
