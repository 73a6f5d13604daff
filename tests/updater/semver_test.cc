/*
 * Tests parse_semver and compare_semver. Precedence pairs are checked in both orders, so the
 * comparison must be antisymmetric. The parser must refuse malformed versions and split a full
 * version into its numeric parts and its dot-separated pre-release identifiers.
 */
#include "updater/semver.h"

#include <gtest/gtest.h>

namespace velmaris::updater {
namespace {

TEST(SemVer, PrecedenceAgainstTheRunningVersion) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of a <=> b
  };
  const Case cases[] = {
      {"0.7.2", "0.7.2", 0},
      {"0.7.3", "0.7.2", 1},
      {"0.8.0", "0.7.2", 1},
      {"1.0.0", "0.7.2", 1},
      {"0.7.10", "0.7.9", 1},  // numbers, not text
      {"0.10.0", "0.9.99", 1},
      {"0.7.1", "0.7.2", -1},
      {"0.7.3-beta.1", "0.7.3", -1},  // a pre-release ranks below its release
      {"0.7.3-beta.1", "0.7.2", 1},   // and above the release before
      {"0.7.2+build.5", "0.7.2", 0},  // build metadata is ignored
      {"0.7.3-alpha", "0.7.3-alpha.1", -1},
      {"0.7.3-alpha.1", "0.7.3-alpha.beta", -1},  // numeric below alphanumeric
      {"0.7.3-beta.2", "0.7.3-beta.11", -1},
      {"0.7.3-beta", "0.7.3-alpha", 1},
      {"0.7.3-rc.1", "0.7.3-beta.11", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const auto a = parse_semver(c.a);
    const auto b = parse_semver(c.b);
    ASSERT_TRUE(a && b);
    const auto order = compare_semver(*a, *b);
    // Only the sign is checked, so compare_semver may return any magnitude.
    EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.expected);
    const auto reverse = compare_semver(*b, *a);
    // Swapping the arguments must flip the sign, and 0 must stay 0.
    EXPECT_EQ(reverse < 0 ? -1 : (reverse > 0 ? 1 : 0), -c.expected);
  }
}

TEST(SemVer, RejectsWhatIsNotASemanticVersion) {
  // The rejected cases are missing or extra parts, a "v" prefix, leading zeros in numbers or
  // numeric identifiers, an empty pre-release, build or identifier, surrounding spaces, a leading
  // '-', and non-ASCII text.
  for (const char* text : {"", "0.7", "0.7.2.1", "v0.7.3", "00.7.3", "0.07.3", "0.7.3-", "0.7.3-01", "0.7.3+",
                           "0.7.3-beta..1", "0.7.x", " 0.7.3", "0.7.3 ", "-1.0.0", "0.7.3-bét"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_semver(text));
  }
  const auto full = parse_semver("1.2.3-rc.1+sha.5114f85");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->major, 1u);
  EXPECT_EQ(full->minor, 2u);
  EXPECT_EQ(full->patch, 3u);
  // The build metadata is accepted but kept out of pre_release, and the numeric identifier "1"
  // stays as text.
  EXPECT_EQ(full->pre_release, (std::vector<std::string>{"rc", "1"}));
}

}  // namespace
}  // namespace velmaris::updater
