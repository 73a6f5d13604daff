#pragma once

// The wall clock behind an interface, so that code that stamps times can be
// tested with a fixed time.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace velmaris {

using TimePoint = std::chrono::system_clock::time_point;  // nanoseconds on this platform

class Clock {
 public:
  virtual ~Clock() = default;
  // The current time. Thread-safe in every implementation.
  virtual TimePoint now() const = 0;
};

// The real clock: std::chrono::system_clock.
class SystemClock final : public Clock {
 public:
  TimePoint now() const override;
};

// A clock that stays where it is set; for tests. Thread-safe.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(TimePoint time) : nanoseconds_(to_nanoseconds(time)) {}

  TimePoint now() const override;
  void set(TimePoint time) { nanoseconds_.store(to_nanoseconds(time)); }
  void advance(std::chrono::nanoseconds step) { nanoseconds_.fetch_add(step.count()); }

 private:
  static std::int64_t to_nanoseconds(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  }

  std::atomic<std::int64_t> nanoseconds_;
};

}  // namespace velmaris
