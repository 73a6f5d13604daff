/*
 * Renders TimePoint values as fixed-form text and reads one such form back. Each formatter first
 * breaks the time into a CivilTime, either in UTC by chrono calendar arithmetic or in local time
 * by localtime_r. Shared helpers then build the date, clock, fraction and offset with fmt, so
 * every digit comes out ASCII. parse_utc_date_time matches the text against a position pattern
 * before it converts any digits, and leaves impossible dates for chrono to reject.
 */
#include "core/time_format.h"

#include <time.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

namespace velmaris {
namespace {

// A time broken into calendar fields in some zone.
struct CivilTime {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t nanoseconds = 0;  // within the second, 0 .. 999'999'999
  // Only the local path sets this; UTC results keep 0, which offset_text writes as "+00:00".
  long offset_seconds = 0;       // east of UTC
};

std::chrono::sys_seconds whole_seconds(TimePoint time) {
  // floor, not a cast, rounds toward the past: half a second before the epoch is second -1, which
  // keeps the fraction non-negative.
  return std::chrono::floor<std::chrono::seconds>(time);
}

std::int64_t nanoseconds_within_second(TimePoint time) {
  // With that floor the result is always 0 .. 999'999'999: -0.5 s gives 500'000'000.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time - whole_seconds(time)).count();
}

CivilTime utc_civil_time(TimePoint time) {
  const std::chrono::sys_seconds seconds = whole_seconds(time);
  // Whole days pick the calendar date; the remainder, under one day, feeds hh_mm_ss for the clock
  // fields.
  const auto days = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date(days);
  const std::chrono::hh_mm_ss clock_time(seconds - days);
  CivilTime civil;
  civil.year = static_cast<int>(date.year());
  civil.month = static_cast<unsigned>(date.month());
  civil.day = static_cast<unsigned>(date.day());
  civil.hour = static_cast<int>(clock_time.hours().count());
  civil.minute = static_cast<int>(clock_time.minutes().count());
  civil.second = static_cast<int>(clock_time.seconds().count());
  civil.nanoseconds = nanoseconds_within_second(time);
  return civil;
}

// Local fields by localtime_r; should the C library refuse the time (it
// cannot for the range of TimePoint), the UTC fields stand in.
CivilTime local_civil_time(TimePoint time) {
  ::tzset();
  // localtime_r sees only whole seconds; the fraction is taken from the TimePoint separately
  // below.
  const time_t seconds = static_cast<time_t>(whole_seconds(time).time_since_epoch().count());
  struct tm fields {};
  if (::localtime_r(&seconds, &fields) == nullptr) return utc_civil_time(time);
  CivilTime civil;
  civil.year = fields.tm_year + 1900;
  civil.month = static_cast<unsigned>(fields.tm_mon + 1);
  civil.day = static_cast<unsigned>(fields.tm_mday);
  civil.hour = fields.tm_hour;
  civil.minute = fields.tm_min;
  civil.second = fields.tm_sec;
  civil.nanoseconds = nanoseconds_within_second(time);
  // Seconds east of UTC for that moment, daylight saving included; offset_text rounds it to
  // minutes.
  civil.offset_seconds = fields.tm_gmtoff;
  return civil;
}

std::string date_text(const CivilTime& civil) {
  return fmt::format("{:04}-{:02}-{:02}", civil.year, civil.month, civil.day);
}

std::string date_time_text(const CivilTime& civil, char separator) {
  return fmt::format("{}{}{:02}:{:02}:{:02}", date_text(civil), separator, civil.hour, civil.minute,
                     civil.second);
}

// "" for a whole second, else "." and 3, 6 or 9 digits.
std::string fraction_text(std::int64_t nanoseconds) {
  if (nanoseconds == 0) return {};
  // 500'000'000 ns gives ".500", 1'000 gives ".000001", 1 gives ".000000001".
  if (nanoseconds % 1'000'000 == 0) return fmt::format(".{:03}", nanoseconds / 1'000'000);
  if (nanoseconds % 1'000 == 0) return fmt::format(".{:06}", nanoseconds / 1'000);
  return fmt::format(".{:09}", nanoseconds);
}

// "-00:00" would claim an unknown offset, so an offset that rounds to zero
// minutes is "+00:00".
std::string offset_text(long offset_seconds) {
  // Rounds the size of the offset to the nearest minute before the sign is chosen: -30 s gives 1
  // minute, "-00:01"; -29 s gives 0, "+00:00"; 5400 s gives 90 minutes, "+01:30".
  const long minutes = (std::labs(offset_seconds) + 30) / 60;
  const char sign = offset_seconds < 0 && minutes > 0 ? '-' : '+';
  return fmt::format("{}{:02}:{:02}", sign, minutes / 60, minutes % 60);
}

std::string rfc3339_text(const CivilTime& civil) {
  return date_time_text(civil, 'T') + fraction_text(civil.nanoseconds) +
         offset_text(civil.offset_seconds);
}

}  // namespace

std::string format_rfc3339_utc(TimePoint time) { return rfc3339_text(utc_civil_time(time)); }

std::string format_rfc3339_local(TimePoint time) { return rfc3339_text(local_civil_time(time)); }

std::string format_local_date_time(TimePoint time) {
  // Only the date and clock helper is used, so the fraction and offset are left out.
  return date_time_text(local_civil_time(time), ' ');
}

std::string format_local_date(TimePoint time) { return date_text(local_civil_time(time)); }

std::string format_utc_date_compact(TimePoint time) {
  const CivilTime civil = utc_civil_time(time);
  // The month and day come from chrono's calendar, so they always stay within 1 .. 12 and 1 .. 31
  // here.
  return fmt::format("{:04}{:02}{:02}", civil.year, civil.month, civil.day);
}

std::string format_utc_date_long(TimePoint time) {
  const CivilTime civil = utc_civil_time(time);
  return fmt::format("{} {:02}, {:04}", month_name(civil.month), civil.day, civil.year);
}

std::string_view month_name(unsigned month) {
  static constexpr std::array<std::string_view, 12> kMonthNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // Month 0 would otherwise index before the array, and 13 past its end.
  if (month < 1 || month > 12) return {};
  return kMonthNames[month - 1];
}

std::optional<TimePoint> parse_utc_date_time(std::string_view text) {
  // Position by position: 'd' a digit, any other character itself.
  constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
  // The length is checked first, so the pattern loop and number() never index past the text.
  if (text.size() != kForm.size()) return std::nullopt;
  for (std::size_t at = 0; at < kForm.size(); ++at) {
    const bool digit = text[at] >= '0' && text[at] <= '9';
    if (kForm[at] == 'd' ? !digit : text[at] != kForm[at]) return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t digits) {
    int value = 0;
    // Each position read here has already passed the digit check, so c - '0' is always 0 .. 9.
    for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const std::chrono::year_month_day date{std::chrono::year(number(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                         std::chrono::day(static_cast<unsigned>(number(8, 2)))};
  const int hour = number(11, 2);
  const int minute = number(14, 2);
  const int second = number(17, 2);
  // date.ok() refuses a month of 13 or a February 30. A second of 60 is refused here, unlike
  // parse_rfc3339.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return TimePoint(std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                   std::chrono::seconds(second));
}

}  // namespace velmaris
