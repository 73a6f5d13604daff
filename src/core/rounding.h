#pragma once

// The two roundings of the system: one for numbers written with a fixed count
// of decimals, one for values stored already rounded.

#include <string>

namespace velmaris {

// `value` with exactly `decimals` digits after the point (none, and no point,
// for 0), rounded to nearest with ties to even on the exact binary value:
// 1.25 at 1 → "1.2", 0.125 at 2 → "0.12", 0.375 at 2 → "0.38", 2.5 at 0 →
// "2". No exponent, no digit grouping, no locale. A negative value that
// rounds to zero keeps its sign ("-0.0"); infinities and NaN are written
// "inf", "-inf", "nan". A negative `decimals` counts as 0.
std::string format_fixed(double value, int decimals);

// round(value × 10^decimals) ÷ 10^decimals with halves away from zero, on the
// double product: 2.5 at 0 → 3, -2.5 at 0 → -3, 0.125 at 2 → 0.13.
// A value too large to scale (the product would overflow) is returned as it
// is: it has no fraction to round. Non-finite values are returned as they are.
// REQUIRES: 0 <= decimals <= 22 (where 10^decimals is exact).
double round_half_away(double value, int decimals);

}  // namespace velmaris
