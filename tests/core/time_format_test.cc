/*
 * Tests the time formatters and the database-stamp parser. The UTC forms cover RFC 3339 with
 * +00:00, the compact and long dates, and English month names. parse_utc_date_time accepts only
 * the exact "YYYY-MM-DD HH:MM:SS" form and reads it as UTC. The local forms depend on the TZ
 * variable. LocalTimeFormatTest saves TZ before each test and restores it afterwards, so zones set
 * through set_zone do not leak into other tests.
 */
#include "core/time_format.h"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmaris {
namespace {

using namespace std::chrono_literals;

// 2026-12-14 09:15:56 UTC with no fractional second, the base for most cases.
const TimePoint kTestTime = std::chrono::sys_days{2026y / 12 / 14} + 9h + 15min + 56s;

TEST(TimeFormatTest, Rfc3339UtcWritesPlusZeroOffsetAndShortestExactFraction) {
  struct Case {
    TimePoint time;
    std::string expected;
  };
  // The fraction takes 3, 6 or 9 digits, the fewest that hold it exactly. Thus 120ms is ".120",
  // 123400us is ".123400", and 1500ns needs nine digits, ".000001500". A whole second has no
  // fraction. Times before the epoch floor into the earlier second, so epoch minus 1ns is
  // 23:59:59.999999999 on 1969-12-31. The largest TimePoint formats as
  // 2262-04-11T23:47:16.854775807.
  const Case cases[] = {
      {kTestTime, "2026-12-14T09:15:56+00:00"},
      {kTestTime + 500ms, "2026-12-14T09:15:56.500+00:00"},
      {kTestTime + 120ms, "2026-12-14T09:15:56.120+00:00"},
      {kTestTime + 1ms, "2026-12-14T09:15:56.001+00:00"},
      {kTestTime + 1us, "2026-12-14T09:15:56.000001+00:00"},
      {kTestTime + 123400us, "2026-12-14T09:15:56.123400+00:00"},
      {kTestTime + 1ns, "2026-12-14T09:15:56.000000001+00:00"},
      {kTestTime + 1500ns, "2026-12-14T09:15:56.000001500+00:00"},
      {kTestTime + 999999999ns, "2026-12-14T09:15:56.999999999+00:00"},
      {TimePoint{}, "1970-01-01T00:00:00+00:00"},
      {TimePoint{} - 1ns, "1969-12-31T23:59:59.999999999+00:00"},
      {TimePoint{} - 1s - 500ms, "1969-12-31T23:59:58.500+00:00"},
      {std::chrono::sys_days{2024y / 2 / 29} + 23h + 59min + 59s, "2024-02-29T23:59:59+00:00"},
      {std::chrono::sys_days{2027y / 1 / 1} - 1ms, "2026-12-31T23:59:59.999+00:00"},
      {TimePoint::max(), "2262-04-11T23:47:16.854775807+00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(format_rfc3339_utc(c.time), c.expected);
  }
}

TEST(TimeFormatTest, UtcCompactDate) {
  // YYYYMMDD of the UTC date; one nanosecond before the epoch is still 1969-12-31.
  EXPECT_EQ(format_utc_date_compact(kTestTime), "20261214");
  EXPECT_EQ(format_utc_date_compact(TimePoint{} - 1ns), "19691231");
}

TEST(TimeFormatTest, UtcLongDateHasEnglishMonthAndTwoDigitDay) {
  struct Case {
    TimePoint time;
    const char* text;
  };
  // The day is always two digits ("March 05"), and a time just before midnight keeps its date.
  const Case cases[] = {
      {std::chrono::sys_days{2026y / 3 / 5}, "March 05, 2026"},
      {kTestTime, "December 14, 2026"},
      {std::chrono::sys_days{2025y / 1 / 31} + 23h + 59min + 59s, "January 31, 2025"},
      {TimePoint{} - 1ns, "December 31, 1969"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_utc_date_long(c.time), c.text);
  }
}

TEST(TimeFormatTest, MonthNamesInEnglish) {
  EXPECT_EQ(month_name(1), "January");
  EXPECT_EQ(month_name(2), "February");
  EXPECT_EQ(month_name(9), "September");
  EXPECT_EQ(month_name(12), "December");
  // Numbers outside 1..12 give an empty string rather than failing.
  EXPECT_EQ(month_name(0), "");
  EXPECT_EQ(month_name(13), "");
}

TEST(TimeFormatTest, ParsesTheDatabaseStampAsUtc) {
  EXPECT_EQ(parse_utc_date_time("2026-12-14 09:15:56"), kTestTime);
  EXPECT_EQ(parse_utc_date_time("2024-02-29 23:59:59"), std::chrono::sys_days{2024y / 2 / 29} + 23h + 59min + 59s);
  EXPECT_EQ(parse_utc_date_time("1970-01-01 00:00:00"), TimePoint{});
  // Stamps before the epoch parse to negative times: one second before it is the epoch minus 1s.
  EXPECT_EQ(parse_utc_date_time("1969-12-31 23:59:59"), TimePoint{} - 1s);
}

TEST(TimeFormatTest, ParsesOnlyTheWholeDatabaseForm) {
  // Refused are the T and tab separators, fractions, zone suffixes, surrounding spaces, missing
  // padding or fields, and a sign. Also refused are dates that do not exist (2025-02-29, April 31,
  // months 0 and 13) and hour 24, minute 60 or second 60.
  const char* const refused[] = {
      "2026-12-14T09:15:56",       "2026-12-14 09:15:56.5", "2026-12-14 09:15:56Z",
      "2026-12-14 09:15:56+00:00", " 2026-12-14 09:15:56",  "2026-12-14 09:15:56 ",
      "2026-12-14 9:15:56",        "26-12-14 09:15:56",     "2026-12-14 09:15",
      "2025-02-29 10:00:00",       "2026-13-01 10:00:00",   "2026-00-10 10:00:00",
      "2026-04-31 10:00:00",       "2026-12-14 24:00:00",   "2026-12-14 09:60:00",
      "2026-12-14 09:15:60",       "2026-12-14\t09:15:56",  "",
      "+026-12-14 09:15:56",       "2026-12-14 09:15:5x",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_utc_date_time(text), std::nullopt);
  }
}

// Sets TZ for the test and restores it afterwards.
class LocalTimeFormatTest : public testing::Test {
 protected:
  void SetUp() override {
    // A TZ that is unset leaves saved_tz_ empty, so TearDown knows to unset it rather than set an
    // empty zone.
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
  }
  void TearDown() override {
    // tzset makes the C library reread TZ after it is restored, so later local conversions see the
    // original zone.
    if (saved_tz_) {
      ::setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  static void set_zone(const std::string& zone) { ASSERT_EQ(::setenv("TZ", zone.c_str(), 1), 0); }

 private:
  std::optional<std::string> saved_tz_;
};

TEST_F(LocalTimeFormatTest, WritesLocalTimeWithItsOffset) {
  struct Case {
    std::string zone;
    TimePoint time;
    std::string rfc3339;
    std::string date_time;
    std::string date;
  };
  // POSIX TZ offsets count westward, so "UTC-02:00" is two hours ahead (+02:00) and "EST5" is five
  // behind. "XXX0:30" is 30 minutes behind, and its offset keeps the minus sign even with zero
  // hours. Under the CET rule, July falls in summer time (+02:00) and December does not (+01:00).
  // "LMT-0:19:32" shifts the clock by 19:32, giving 09:35:28, while the written offset rounds to
  // +00:20.
  const Case cases[] = {
      {"UTC0", kTestTime + 500ms, "2026-12-14T09:15:56.500+00:00", "2026-12-14 09:15:56",
       "2026-12-14"},
      {"UTC-02:00", kTestTime + 500ms, "2026-12-14T11:15:56.500+02:00", "2026-12-14 11:15:56",
       "2026-12-14"},
      {"EST5", kTestTime + 1us, "2026-12-14T04:15:56.000001-05:00", "2026-12-14 04:15:56",
       "2026-12-14"},
      {"IST-5:30", kTestTime, "2026-12-14T14:45:56+05:30", "2026-12-14 14:45:56", "2026-12-14"},
      {"NST3:30", kTestTime + 1ns, "2026-12-14T05:45:56.000000001-03:30", "2026-12-14 05:45:56",
       "2026-12-14"},
      // Less than an hour behind UTC: the sign stays.
      {"XXX0:30", kTestTime, "2026-12-14T08:45:56-00:30", "2026-12-14 08:45:56", "2026-12-14"},
      // The local date differs from the UTC date, both ways.
      {"UTC-02:00", kTestTime + 14h + 30min, "2026-12-15T01:45:56+02:00", "2026-12-15 01:45:56",
       "2026-12-15"},
      {"EST5", kTestTime - 9h, "2026-12-13T19:15:56-05:00", "2026-12-13 19:15:56", "2026-12-13"},
      // Daylight saving time by a POSIX rule.
      {"CET-1CEST,M3.5.0,M10.5.0/3", std::chrono::sys_days{2026y / 7 / 1} + 12h,
       "2026-07-01T14:00:00+02:00", "2026-07-01 14:00:00", "2026-07-01"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kTestTime, "2026-12-14T10:15:56+01:00", "2026-12-14 10:15:56",
       "2026-12-14"},
      // An offset with seconds is written to the nearest minute.
      {"LMT-0:19:32", kTestTime, "2026-12-14T09:35:28+00:20", "2026-12-14 09:35:28", "2026-12-14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + " " + c.rfc3339);
    // Each case changes the zone before the three local formatters are called, so each case runs
    // in its own zone.
    set_zone(c.zone);
    EXPECT_EQ(format_rfc3339_local(c.time), c.rfc3339);
    EXPECT_EQ(format_local_date_time(c.time), c.date_time);
    EXPECT_EQ(format_local_date(c.time), c.date);
  }
}

TEST_F(LocalTimeFormatTest, UtcFormsIgnoreTheLocalZone) {
  set_zone("UTC-02:00");
  // Two hours ahead, this is already 01:45:56 on the 15th locally, yet every UTC form must still
  // show the 14th.
  const TimePoint late_evening = kTestTime + 14h + 30min;  // 23:45:56 UTC
  EXPECT_EQ(format_rfc3339_utc(late_evening), "2026-12-14T23:45:56+00:00");
  EXPECT_EQ(format_utc_date_compact(late_evening), "20261214");
  EXPECT_EQ(format_utc_date_long(late_evening), "December 14, 2026");
}

}  // namespace
}  // namespace velmaris
