#pragma once

// Time stamps as text. Nothing here depends on the process locale (GTK calls
// setlocale): digits and English month names are written by hand.
//
// The "local" forms use the local time zone as the TZ environment variable
// names it at the time of the call (tzset is called each time).

#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace velmaris {

// RFC 3339 in UTC with the offset "+00:00" (never "Z"):
// "2026-12-14T09:15:56+00:00". The fraction of the second has 3, 6 or 9
// digits, the fewest that hold it exactly, and is left out when it is zero:
// "…56.500+00:00", "…56.000001+00:00", "…56.000000001+00:00".
std::string format_rfc3339_utc(TimePoint time);

// RFC 3339 in local time with the local offset "+HH:MM" or "-HH:MM" (same
// fraction rule). An offset with seconds (local mean time of old dates) is
// written rounded to the nearest minute.
std::string format_rfc3339_local(TimePoint time);

// Local "YYYY-MM-DD HH:MM:SS" (the fraction dropped).
std::string format_local_date_time(TimePoint time);

// Local "YYYY-MM-DD".
std::string format_local_date(TimePoint time);

// UTC "YYYYMMDD".
std::string format_utc_date_compact(TimePoint time);

// UTC "{English month name} {DD}, {YYYY}": "March 05, 2026".
std::string format_utc_date_long(TimePoint time);

// Reads "YYYY-MM-DD HH:MM:SS" (the form of SQLite's datetime('now')) as a
// UTC time. The whole text must be exactly that: four-digit year, two digits
// for each other field, a real calendar date, hours 00-23, minutes and
// seconds 00-59. Anything else (a "T" between date and time, a fraction of
// the second, a zone suffix, white space around it) gives nullopt.
std::optional<TimePoint> parse_utc_date_time(std::string_view text);

// "January" .. "December" for 1 .. 12; the empty text for any other number.
std::string_view month_name(unsigned month);

}  // namespace velmaris
