#pragma once

// How doubles become text: in JSON output, and in the reader's messages.

#include <string>

namespace velmaris::json {

// A double as JSON: the shortest digits that read back to the same value,
// written as a plain decimal (with ".0" when whole) when 1e-5 <= |x| < 1e16,
// otherwise in exponent form without "+" or zero padding ("1e16", "1.5e-7",
// "-2.5e20"). Zero is "0.0" or "-0.0"; a value that is not finite is "null".
std::string format_double(double value);

// Appends format_double(value) to `out`.
void append_double(std::string& out, double value);

// A double as the reader's messages show it: as format_double writes it
// ("1.0", "-0.0", "1e20", "1e300", "1.5e-7"), so that a huge or tiny number
// reads as short as it was typed, never as hundreds of digits. Non-finite
// values read "NaN", "inf", "-inf".
std::string format_float_for_message(double value);

}  // namespace velmaris::json
