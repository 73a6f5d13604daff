#pragma once

// Reading RFC 3339 time stamps ("2025-03-14T09:26:53.589793+00:00",
// "2025-03-14T10:26:53Z", any offset) into an instant, by an explicit
// pattern: nothing here depends on the process locale or time zone.

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace velmaris {

// A moment as whole seconds since 1970-01-01T00:00:00Z and the nanoseconds
// within that second. Covers every year of RFC 3339 (0000 to 9999).
struct Instant {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;  // 0 .. 999'999'999
  friend auto operator<=>(const Instant&, const Instant&) = default;
};

// The instant a file-system time names.
Instant instant_from_timespec(const timespec& time);

// The instant of an RFC 3339 date-time: "YYYY-MM-DD", "T" (or "t" or a
// blank), "hh:mm:ss", an optional fraction of one or more digits (digits past
// the ninth are dropped), then "Z", "z" or "+hh:mm"/"-hh:mm". Fields are
// checked against the calendar (February 30 is refused); a leap second (:60)
// reads as the first instant of the next second. Anything else, also text
// before or after the time stamp, gives nullopt.
std::optional<Instant> parse_rfc3339(std::string_view text);

}  // namespace velmaris
