/*
 * Turns doubles into the text used by JSON output and by the reader's messages. append_double
 * handles non-finite values, the sign and zero itself. For other values it takes the shortest
 * round-trip digits from std::to_chars via shortest_decimal, then lays them out with append_plain
 * or append_exponent_form depending on magnitude. format_double and format_float_for_message both
 * build on it.
 */
#include "core/json/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace velmaris::json {
namespace {

// The shortest round-trip form of a finite, non-zero |value| as significant
// digits (no leading or trailing zeros) and the decimal exponent of the first
// digit: value = d.ddd × 10^exponent.
struct Decimal {
  char digits[32];
  int count = 0;
  int exponent = 0;
};

Decimal shortest_decimal(double magnitude) {
  char text[64];
  // Scientific form with no precision gives the shortest digits that read back to the same double,
  // e.g. 1234.5 becomes "1.2345e+03".
  const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
  Decimal decimal;
  const std::size_t e = written.find('e');
  // Every character before 'e' except the point is a digit, so 1234.5 yields digits "12345" and
  // count 5.
  for (std::size_t i = 0; i < e; ++i) {
    if (written[i] != '.') decimal.digits[decimal.count++] = written[i];
  }
  // The '+' is skipped because from_chars accepts a leading '-' but not '+': "e+03" is read from
  // "03" as 3, and "e-07" is read from "-07" as -7.
  std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), written.data() + written.size(),
                  decimal.exponent);
  return decimal;
}

// Plain decimal notation of `decimal`, with ".0" when it has no fraction.
void append_plain(std::string& out, const Decimal& decimal) {
  const std::string_view digits(decimal.digits, static_cast<std::size_t>(decimal.count));
  // A negative exponent puts every digit after the point: digits "15" with exponent -5 give "0."
  // plus four zeros plus "15", which is "0.000015".
  if (decimal.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-decimal.exponent - 1), '0');
    out += digits;
    return;
  }
  // The number of digits before the point: for 1234.5, exponent 3 gives 4, so the output is "1234"
  // + "." + "5". For 1e15, digits "1" with 16 whole places gives "1" followed by 15 zeros and then
  // ".0".
  const std::size_t whole = static_cast<std::size_t>(decimal.exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
    out += ".0";
  } else {
    out += digits.substr(0, whole);
    out += '.';
    out += digits.substr(whole);
  }
}

void append_exponent_form(std::string& out, const Decimal& decimal) {
  out += decimal.digits[0];
  if (decimal.count > 1) {
    out += '.';
    out.append(decimal.digits + 1, static_cast<std::size_t>(decimal.count - 1));
  }
  out += 'e';
  char exponent[8];
  const auto result = std::to_chars(exponent, exponent + sizeof exponent, decimal.exponent);
  out.append(exponent, result.ptr);
}

}  // namespace

void append_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The sign comes from signbit, so -0.0 keeps its minus before the zero case writes "0.0".
  if (std::signbit(value)) out += '-';
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) {
    out += "0.0";
    return;
  }
  const Decimal decimal = shortest_decimal(magnitude);
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    append_plain(out, decimal);
  } else {
    append_exponent_form(out, decimal);
  }
}

std::string format_double(double value) {
  std::string out;
  append_double(out, value);
  return out;
}

std::string format_float_for_message(double value) {
  // Messages name non-finite values in words, where format_double would write "null".
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return format_double(value);
}

}  // namespace velmaris::json
