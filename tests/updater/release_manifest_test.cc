/*
 * Tests read_release_manifest, which parses a JSON manifest against the running version and a
 * platform key. It returns an empty optional when the version is not newer, a Release for the
 * platform when it is, and kNoValidRelease for any manifest it cannot use. endpoint_url's
 * placeholder filling is also checked.
 */
#include "updater/release_manifest.h"

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::updater {
namespace {

// The literal is a valid version, so dereferencing the parse result is sound during static
// initialisation.
const SemVer kCurrent = *parse_semver("0.7.2");
constexpr const char* kPlatform = "linux-x86_64";

TEST(ReleaseManifest, ANewerVersionGivesItsUpdate) {
  auto release = read_release_manifest(
      R"({"version":"0.8.0","notes":"Faster scans","pub_date":"2026-12-01T10:00:00Z",
          "platforms":{"linux-x86_64":{"url":"https://example.invalid/velmaris","signature":"c2ln"},
                       "linux-aarch64":{"url":"https://example.invalid/arm","signature":"YXJt"}}})",
      kCurrent, kPlatform);
  ASSERT_OK(release);
  // The outer Result holds parse errors; the inner optional holds whether an update exists.
  ASSERT_TRUE(release->has_value());
  const Release& r = **release;
  EXPECT_EQ(r.version, "0.8.0");
  EXPECT_EQ(r.notes, "Faster scans");
  EXPECT_EQ(r.pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(r.url, "https://example.invalid/velmaris");
  // The signature text is passed through as given, undecoded.
  EXPECT_EQ(r.signature, "c2ln");
}

TEST(ReleaseManifest, NoUpdateUnlessNewer) {
  // Not newer: the platforms are not needed at all.
  for (const char* manifest : {R"({"version":"0.7.2"})", R"({"version":"0.7.1","platforms":{}})",
                               R"({"version":"0.7.2+build.9"})", R"({"version":"0.7.2-rc.1"})"}) {
    SCOPED_TRACE(manifest);
    auto release = read_release_manifest(manifest, kCurrent, kPlatform);
    ASSERT_OK(release);
    EXPECT_FALSE(release->has_value());
  }
  // Optional fields may be absent or null.
  auto bare = read_release_manifest(
      R"({"version":"0.7.3","notes":null,"platforms":{"linux-x86_64":{"url":"https://h.invalid/p","signature":"s"}}})",
      kCurrent, kPlatform);
  ASSERT_OK(bare);
  ASSERT_TRUE(bare->has_value());
  // A null optional field reads the same as an absent one: an empty optional.
  EXPECT_FALSE((*bare)->notes);
  EXPECT_FALSE((*bare)->pub_date);
}

TEST(ReleaseManifest, FaultsAreNoValidRelease) {
  // These cover text that is not JSON, a non-object root, a missing or non-string or "v"-prefixed
  // version, optional fields of the wrong type, missing or array platforms, a platform absent for
  // this target, missing or non-string url and signature, and a non-HTTPS url. All must give the
  // same error.
  const char* const cases[] = {
      "",
      "<html>404 Not Found</html>",
      "[]",
      R"({"notes":"no version"})",
      R"({"version":8})",
      R"({"version":"v0.8.0","platforms":{}})",
      R"({"version":"0.8.0","notes":5,"platforms":{"linux-x86_64":{"url":"https://h.invalid/p","signature":"s"}}})",
      R"({"version":"0.8.0","pub_date":false,"platforms":{"linux-x86_64":{"url":"https://h.invalid/p","signature":"s"}}})",
      R"({"version":"0.8.0"})",
      R"({"version":"0.8.0","platforms":[]})",
      R"({"version":"0.8.0","platforms":{"linux-aarch64":{"url":"https://h.invalid/p","signature":"s"}}})",
      R"({"version":"0.8.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
      R"({"version":"0.8.0","platforms":{"linux-x86_64":{"url":"https://h.invalid/p"}}})",
      R"({"version":"0.8.0","platforms":{"linux-x86_64":{"url":"https://h.invalid/p","signature":7}}})",
      // The manifest is unsigned: a plain-HTTP package could be swapped.
      R"({"version":"0.8.0","platforms":{"linux-x86_64":{"url":"http://h.invalid/p","signature":"s"}}})",
  };
  for (const char* manifest : cases) {
    SCOPED_TRACE(manifest);
    auto release = read_release_manifest(manifest, kCurrent, kPlatform);
    ASSERT_FALSE(release);
    EXPECT_EQ(release.error(), kNoValidRelease);
  }
}

TEST(ReleaseManifest, EndpointPlaceholders) {
  // Both placeholders are replaced in place, leaving the rest of the template untouched.
  EXPECT_EQ(endpoint_url("https://u.invalid/updater/{{target}}-{{arch}}/latest.json", "linux", "x86_64"),
            "https://u.invalid/updater/linux-x86_64/latest.json");
}

}  // namespace
}  // namespace velmaris::updater
