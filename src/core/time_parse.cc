/*
 * Parses RFC 3339 text with one cursor that digits and expect move forward only on a match, so the
 * fields are taken strictly in order and any mismatch gives nullopt. Calendar limits are checked
 * only once the whole text has matched. The instant is then chrono's day count plus the clock
 * fields, minus the zone offset.
 */
#include "core/time_parse.h"

#include <chrono>

namespace velmaris {
namespace {

// Reads exactly `count` digits at `at`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  // The bounds check comes before any read, so a short text fails without touching memory past its
  // end.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool expect(std::string_view text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted) return false;
  ++at;
  return true;
}

}  // namespace

Instant instant_from_timespec(const timespec& time) {
  // A normalised timespec keeps tv_nsec within 0 .. 999'999'999.
  return Instant{static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

std::optional<Instant> parse_rfc3339(std::string_view text) {
  std::size_t at = 0;
  const std::optional<int> year = digits(text, at, 4);
  if (!year || !expect(text, at, '-')) return std::nullopt;
  const std::optional<int> month = digits(text, at, 2);
  if (!month || !expect(text, at, '-')) return std::nullopt;
  const std::optional<int> day = digits(text, at, 2);
  if (!day || at >= text.size()) return std::nullopt;
  const char separator = text[at++];
  if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
  const std::optional<int> hour = digits(text, at, 2);
  if (!hour || !expect(text, at, ':')) return std::nullopt;
  const std::optional<int> minute = digits(text, at, 2);
  if (!minute || !expect(text, at, ':')) return std::nullopt;
  const std::optional<int> second = digits(text, at, 2);
  if (!second) return std::nullopt;

  std::uint32_t nanoseconds = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    std::size_t count = 0;
    // The first fraction digit counts 100'000'000 ns, and each later one a tenth of that: ".5"
    // gives 500'000'000, ".000001" gives 1'000.
    std::uint32_t scale = 100'000'000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits past the ninth are consumed but add nothing, which keeps the sum below one second.
      if (count < 9) {
        nanoseconds += static_cast<std::uint32_t>(text[at] - '0') * scale;
        scale /= 10;
      }
      ++count;
      ++at;
    }
    // A dot with no digit after it is refused.
    if (count == 0) return std::nullopt;
  }

  if (at >= text.size()) return std::nullopt;
  std::int64_t offset_seconds = 0;
  const char zone = text[at++];
  if (zone == '+' || zone == '-') {
    const std::optional<int> offset_hours = digits(text, at, 2);
    if (!offset_hours || !expect(text, at, ':')) return std::nullopt;
    const std::optional<int> offset_minutes = digits(text, at, 2);
    if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
    // For example, "-05:30" gives -19800.
    offset_seconds = (*offset_hours * 3600 + *offset_minutes * 60) * (zone == '-' ? -1 : 1);
  } else if (zone != 'Z' && zone != 'z') {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;

  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // A second of 60 passes and simply adds 60: 23:59:60 lands on 00:00:00 of the next day.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  // Local time minus its offset is UTC: "10:26:53+01:00" becomes 09:26:53Z.
  const std::int64_t seconds = days * 86'400 + *hour * 3600 + *minute * 60 + *second - offset_seconds;
  return Instant{seconds, nanoseconds};
}

}  // namespace velmaris
