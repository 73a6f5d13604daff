/*
 * Tests parse_rfc3339, which turns RFC 3339 text at any offset into an Instant of seconds since
 * the epoch plus nanoseconds, and returns nullopt for any other text.
 */
#include "core/time_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace velmaris {
namespace {

TEST(ParseRfc3339Test, ReadsInstantsAtAnyOffset) {
  struct Case {
    const char* text;
    std::int64_t seconds;
    std::uint32_t nanoseconds;
  };
  // 04:56:53-04:30 plus four and a half hours is 09:26:53 UTC, the same instant as the other
  // forms. Lower-case t and z and a space separator are accepted. Before the epoch, seconds floor
  // to -1 with a positive 1ns. The leap second 23:59:60 reads as the first second of 2017.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0},
      {"2025-03-14T09:26:53+00:00", 1741944413, 0},
      {"2025-03-14T09:26:53.589793+00:00", 1741944413, 589793000},
      {"2025-03-14T11:26:53.5+02:00", 1741944413, 500000000},
      {"2025-03-14T04:56:53-04:30", 1741944413, 0},
      {"2025-03-14t09:26:53z", 1741944413, 0},
      {"2025-03-14 09:26:53Z", 1741944413, 0},
      {"2025-03-14T09:26:53.1234567891234Z", 1741944413, 123456789},  // digits past the ninth dropped
      {"1969-12-31T23:59:59.000000001Z", -1, 1},
      {"2024-02-29T00:00:00Z", 1709164800, 0},
      {"2016-12-31T23:59:60Z", 1483228800, 0},  // a leap second
      {"9999-12-31T23:59:59Z", 253402300799, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Instant> instant = parse_rfc3339(c.text);
    ASSERT_TRUE(instant.has_value());
    EXPECT_EQ(*instant, (Instant{c.seconds, c.nanoseconds}));
  }
}

TEST(ParseRfc3339Test, RefusesEverythingElse) {
  // Refused are a missing offset, the offsets +0000, +00 and +24:00, an empty fraction, unpadded
  // fields, surrounding spaces, Feb 29 of 2025 and second 61.
  for (const char* text :
       {"", "yesterday", "2025-03-14", "2025-03-14T09:26:53", "2025-03-14T09:26:53+0000", "2025-03-14T09:26:53+00",
        "2025-02-29T00:00:00Z", "2025-13-01T00:00:00Z", "2025-03-14T24:00:00Z", "2025-03-14T09:60:00Z",
        "2025-03-14T09:26:61Z", "2025-03-14T09:26:53.Z", "2025-03-14T09:26:53+24:00", "2025-03-14T09:26:53Z ",
        " 2025-03-14T09:26:53Z", "2025-3-14T09:26:53Z", "2025-03-14X09:26:53Z"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_rfc3339(text), std::nullopt);
  }
}

}  // namespace
}  // namespace velmaris
