/*
 * Tests two rounding helpers. format_fixed writes a double with a fixed number of decimals,
 * rounding the exact binary value ties to even. round_half_away rounds the value scaled by a power
 * of ten away from zero. format_fixed is checked against both a table and std::to_chars on random
 * input.
 */
#include "core/rounding.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace velmaris {
namespace {

TEST(RoundingTest, FormatFixedRoundsTiesToEvenOnTheBinaryValue) {
  struct Case {
    double value;
    int decimals;
    std::string expected;
  };
  // Negative decimals act as zero. Infinities and NaN print as inf, -inf and nan. A negative value
  // that rounds to zero keeps its sign, so -0.04 gives -0.0. Large values print every integer
  // digit of the double itself, as 123456789012345678.0 shows.
  const Case cases[] = {
      {1.25, 1, "1.2"},  // exact tie: to even
      {1.35, 1, "1.4"},  // 1.350000000000000088…: above the tie
      {0.35, 1, "0.3"},  // 0.349999999999999977…: below the tie
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.675, 2, "2.67"},  // 2.67499999999999982…
      {0.05, 1, "0.1"},    // 0.05000000000000000277…
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {-1.25, 1, "-1.2"},
      {-2.5, 0, "-2"},
      {-0.04, 1, "-0.0"},
      {0.0, 2, "0.00"},
      {42.0, 0, "42"},
      {1.0, 3, "1.000"},
      {1280.0 / 1024.0, 1, "1.2"},
      {1e16, 2, "10000000000000000.00"},
      {1e22, 0, "10000000000000000000000"},
      {123456789012345678.0, 1, "123456789012345680.0"},
      {5e-324, 3, "0.000"},
      {1.0 / 3.0, 20, "0.33333333333333331483"},
      {2.5, -1, "2"},
      {std::numeric_limits<double>::infinity(), 2, "inf"},
      {-std::numeric_limits<double>::infinity(), 2, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected << " from " << c.decimals << " decimals");
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.expected);
  }
}

// std::to_chars with a precision rounds the exact binary value ties to even;
// format_fixed must agree with it everywhere.
TEST(RoundingTest, FormatFixedAgreesWithToCharsOnManyValues) {
  // A fixed seed makes the 200000 draws the same on every run, so a failure reproduces.
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 200000; ++i) {
    double value;
    if (i % 2 == 0) {
      // Dyadic fractions hit exact ties often.
      value = static_cast<double>(random() % 2000000) / static_cast<double>(1 << (random() % 16));
      if (random() % 2 == 0) value = -value;
    } else {
      // Raw 64-bit patterns reach subnormals and every exponent. Non-finite values and magnitudes
      // above 1e30 are skipped, and the fixed text of what remains fits in the 512-byte buffer.
      value = std::bit_cast<double>(random());
      if (!std::isfinite(value) || std::fabs(value) > 1e30) continue;
    }
    const int decimals = static_cast<int>(random() % 12);
    char expected[512];
    const auto written = std::to_chars(expected, expected + sizeof expected, value,
                                       std::chars_format::fixed, decimals);
    ASSERT_EQ(written.ec, std::errc());
    // On a mismatch the value is printed as a hex float, which shows its exact bits.
    ASSERT_EQ(format_fixed(value, decimals), std::string(expected, written.ptr))
        << std::hexfloat << value << " at " << decimals;
  }
}

TEST(RoundingTest, RoundHalfAwayRoundsTheScaledDouble) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // Rounding acts on value × 10^decimals, so the result follows how that product rounds, not the
  // exact input: 1.45 goes up although it lies below the tie. A value too large to scale, such as
  // 1e300 at two decimals, comes back as it is.
  const Case cases[] = {
      {2.5, 0, 3.0},       {-2.5, 0, -3.0},         {0.5, 0, 1.0},
      {-0.5, 0, -1.0},     {2.4, 0, 2.0},           {0.125, 2, 0.13},
      {-0.125, 2, -0.13},  {1.45, 1, 1.5},  // 1.4499999999999999556… but ×10 gives exactly 14.5
      {1.005, 2, 1.0},  // 1.00499999999999989… and ×100 gives 100.49999999999999
      {3.14159, 1, 3.1},   {12.345678, 4, 12.3457}, {0.0, 2, 0.0},
      {1e300, 2, 1e300},  // the product would overflow
      {-1e308, 1, -1e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " at " << c.decimals);
    EXPECT_EQ(round_half_away(c.value, c.decimals), c.expected);
  }
  // Infinity passes through unchanged and NaN stays NaN. NaN is checked with isnan because it
  // never compares equal.
  EXPECT_EQ(round_half_away(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(round_half_away(std::numeric_limits<double>::quiet_NaN(), 2)));
}

}  // namespace
}  // namespace velmaris
