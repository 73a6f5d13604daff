#pragma once

// Semantic versions (MAJOR.MINOR.PATCH, an optional pre-release after "-",
// optional build metadata after "+") and their precedence: numbers compare as
// numbers, a pre-release ranks below its release, build metadata is ignored.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmaris::updater {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // the dot-separated identifiers
};

// Nothing for text that is not a semantic version (a leading "v", a missing
// part, a number with a leading zero, an empty identifier).
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence order; equal means equal precedence (build metadata ignored).
std::strong_ordering compare_semver(const SemVer& a, const SemVer& b);

}  // namespace velmaris::updater
