#include "core/rounding.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace velmaris {

// fmt formats "{:.Nf}" exactly (the same digits as std::to_chars with a
// precision), which gives ties to even on the binary value.
std::string format_fixed(double value, int decimals) {
  return fmt::format("{:.{}f}", value, std::max(decimals, 0));
}

double round_half_away(double value, int decimals) {
  double scale = 1.0;
  for (int i = 0; i < decimals; ++i) scale *= 10.0;
  const double scaled = value * scale;
  if (!std::isfinite(scaled)) return value;
  return std::round(scaled) / scale;
}

}  // namespace velmaris
