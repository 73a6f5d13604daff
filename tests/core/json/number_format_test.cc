/*
 * Tests two number writers. format_double gives the JSON form: the shortest digits that read back
 * to the same double, with ".0" on whole values. It writes plain decimals in a middle range, uses
 * exponent form outside it, and writes null for NaN and infinities. format_float_for_message uses
 * the same digits for error texts but spells non-finite values NaN, inf and -inf. A round-trip
 * test gives the written text to strtod and requires the identical value back.
 */
#include "core/json/number_format.h"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace velmaris::json {
namespace {

// The table pins the boundaries between notations. 1e15 is written in full as 1000000000000000.0,
// while 1e16 becomes 1e16. 0.00001 stays decimal, while 9.999999999999999e-6, just below it,
// switches to exponent form.
TEST(NumberFormatTest, DoublesAsJson) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {30.0, "30.0"},
      {0.3, "0.3"},
      {1e16, "1e16"},
      {1.5e-7, "1.5e-7"},
      {-2.5e20, "-2.5e20"},
      {123456789012345680.0, "1.2345678901234568e17"},
      {0.00001, "0.00001"},
      {0.000009999999999999999, "9.999999999999999e-6"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e15, "1000000000000000.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1.5, "-1.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {0.875, "0.875"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& test_case : cases) {
    // Seventeen significant digits identify any double uniquely, so a failing case is named by its
    // exact value rather than a rounded one.
    SCOPED_TRACE(fmt::format("{:.17g}", test_case.value));
    EXPECT_EQ(format_double(test_case.value), test_case.text);
  }
}

// Unlike the JSON form, where all three non-finite values become null, these cases expect three
// distinct spellings, so a message still tells NaN and each infinity apart.
TEST(NumberFormatTest, FloatsInMessagesReadAsTheirJsonForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {1.5, "1.5"},
      {1e20, "1e20"},
      {1e300, "1e300"},
      {-1e300, "-1e300"},
      {1e-7, "1e-7"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {-2.5e-3, "-0.0025"},
      {123.456, "123.456"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(fmt::format("{:.17g}", test_case.value));
    EXPECT_EQ(format_float_for_message(test_case.value), test_case.text);
  }
}

TEST(NumberFormatTest, ShortestDigitsReadBackExactly) {
  // A spread of awkward values: each written form parses back to the same bits.
  const double values[] = {0.1,  1.0 / 3.0, 2.0 / 3.0,          1e-5 * 3.3,
                           4.35, 1e23,      9007199254740993.0, 2.2250738585072014e-308};
  for (double value : values) {
    SCOPED_TRACE(fmt::format("{:.17g}", value));
    const std::string text = format_double(value);
    // This is exact equality with no tolerance: the shortest form must map back to the very same
    // double.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

}  // namespace
}  // namespace velmaris::json
