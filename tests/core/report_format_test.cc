/*
 * Table tests for the report's text formatting: HTML escaping, thousands grouping of counts, byte
 * sizes in binary units with one decimal, and drive sizes in GB or TB. Each loop wraps its row in
 * SCOPED_TRACE, so a failing row names its input.
 */
#include "core/report_format.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace velmaris {
namespace {

TEST(ReportFormatTest, HtmlEscapeReplacesTheFourCharactersOnly) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Only &, <, > and the double quote are escaped. An apostrophe, control bytes and UTF-8 pass
  // through unchanged. Text that is already escaped is escaped again, so escaping twice is not the
  // same as escaping once.
  const Case cases[] = {
      {"Rock & Roll <Live>", "Rock &amp; Roll &lt;Live&gt;"},
      {"\"", "&quot;"},
      {"&amp;", "&amp;amp;"},
      {"&lt;&gt;&quot;", "&amp;lt;&amp;gt;&amp;quot;"},
      {"It's", "It's"},
      {"", ""},
      {"<a href=\"x&y\">", "&lt;a href=&quot;x&amp;y&quot;&gt;"},
      {"Zo\xC3\xAB\t\x01\n", "Zo\xC3\xAB\t\x01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(html_escape(c.text), c.expected);
  }
}

TEST(ReportFormatTest, FormatCountGroupsDigitsByThree) {
  struct Case {
    std::uint64_t count;
    std::string expected;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(format_count(c.count), c.expected);
  }
}

TEST(ReportFormatTest, FormatSizeChoosesUnitThenRoundsOneDecimal) {
  struct Case {
    std::uint64_t bytes;
    std::string expected;
  };
  // Below 1024 bytes the value is a whole number of B. From 1024 up, the largest unit not above
  // the value is chosen and the quotient is then rounded to one decimal, so 1048575 stays in KB as
  // 1024.0 instead of becoming 1.0 MB. TB is the top unit, so the maximum reads 16777216.0 TB.
  const Case cases[] = {
      {0, "0 B"},
      {1, "1 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1280, "1.2 KB"},  // 1.25: a tie, to even
      {1331, "1.3 KB"},  // 1.2998…
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1073741823, "1024.0 MB"},
      {1073741824, "1.0 GB"},
      {1099511627776, "1.0 TB"},
      {1125899906842624, "1024.0 TB"},
      {std::numeric_limits<std::uint64_t>::max(), "16777216.0 TB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(format_size(c.bytes), c.expected);
  }
}

// The dry run's display: the same units, bytes with a decimal too.
TEST(ReportFormatTest, FormatSizeOneDecimalWritesBytesWithADecimalToo) {
  struct Case {
    std::uint64_t bytes;
    std::string expected;
  };
  // This differs from format_size only below 1024, where bytes also get a .0, while zero stays
  // plain 0 B.
  const Case cases[] = {
      {0, "0 B"},
      {1, "1.0 B"},
      {1023, "1023.0 B"},
      {1024, "1.0 KB"},
      {1280, "1.2 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1099511627776, "1.0 TB"},
      {1125899906842624, "1024.0 TB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(format_size_one_decimal(c.bytes), c.expected);
  }
}

// Around each power of 1024 the unit changes exactly at the power.
TEST(ReportFormatTest, FormatSizeChangesUnitExactlyAtEachPowerOf1024) {
  const std::string units[] = {"B", "KB", "MB", "GB", "TB"};
  std::uint64_t power = 1;
  // power runs through 1024, 1024^2, 1024^3 and 1024^4, matching units[k]. Each power minus one
  // rounds up to 1024.0 of the unit below, except at k == 1, where bytes carry no decimal.
  for (int k = 1; k <= 4; ++k) {
    power *= 1024;
    SCOPED_TRACE(k);
    EXPECT_EQ(format_size(power), "1.0 " + units[k]);
    EXPECT_EQ(format_size(power - 1), k == 1 ? "1023 B" : "1024.0 " + units[k - 1]);
  }
  EXPECT_EQ(format_size(power * 1024 * 1024), "1048576.0 TB");  // 1024^6: no unit above TB
}

TEST(ReportFormatTest, DriveSizeIsInBinaryGigabytesUntilOneThousand) {
  // kGiB is 2^30. Drive sizes stay in GB while the quotient is below 1000, not 1024, and past that
  // point they divide by 1024 GiB to give TB.
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  struct Case {
    std::uint64_t bytes;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0.0 GB"},
      {kGiB / 4, "0.2 GB"},  // 0.25: a tie, to even on the binary value
      {9999 * kGiB / 10, "999.9 GB"},
      {1000 * kGiB - 1, "1000.0 GB"},  // the unit is chosen before rounding
      {1000 * kGiB, "1.0 TB"},         // 1000 / 1024 = 0.977
      {1536 * kGiB, "1.5 TB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(format_drive_size(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace velmaris
