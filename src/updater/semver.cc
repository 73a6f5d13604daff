/*
 * Parses semantic-version text into SemVer and orders two versions by precedence. parse_semver
 * peels the text from the right: build metadata after the first "+" is checked and dropped, and a
 * pre-release after the first "-" becomes its identifier list. What is left must be exactly three
 * numbers. compare_semver compares those numbers and, when they tie, the pre-release lists
 * identifier by identifier.
 */
#include "updater/semver.h"

#include <algorithm>
#include <charconv>

namespace velmaris::updater {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  // "0" is accepted but "01" is not; all-digit text also fails when from_chars reports it out of
  // range, above 2^64-1.
  if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits at `separator`; every piece must be a non-empty identifier.
std::optional<std::vector<std::string>> identifiers(std::string_view text) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('.', start);
    // With no further dot, npos takes the rest, so "1.2." ends in an empty last piece and is
    // refused.
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (piece.empty() || !std::ranges::all_of(piece, identifier_char)) return std::nullopt;
    pieces.emplace_back(piece);
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  // Split at the first "+": "1.0.0-rc.1+build.5" leaves "1.0.0-rc.1"; the metadata must still be
  // valid identifiers though it is not kept.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    if (!identifiers(text.substr(plus + 1))) return std::nullopt;
    text = text.substr(0, plus);
  }
  SemVer version;
  // The first "-" ends the core and later dashes belong to the pre-release, so "1.0.0-rc-1" has
  // the single identifier "rc-1".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = identifiers(text.substr(dash + 1));
    if (!pre) return std::nullopt;
    for (const std::string& piece : *pre) {
      if (all_digits(piece) && !parse_number(piece)) return std::nullopt;  // leading zero
    }
    version.pre_release = std::move(*pre);
    text = text.substr(0, dash);
  }
  auto core = identifiers(text);
  if (!core || core->size() != 3) return std::nullopt;
  auto major = parse_number((*core)[0]);
  auto minor = parse_number((*core)[1]);
  auto patch = parse_number((*core)[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering compare_semver(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // Reached when at least one side has no pre-release: 1.0.0-alpha against 1.0.0 gives less, the
    // reverse gives greater, and two plain releases are equal.
    return b.pre_release.size() == 0
               ? (a.pre_release.empty() ? std::strong_ordering::equal : std::strong_ordering::less)
               : std::strong_ordering::greater;
  }
  const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    const bool x_number = all_digits(x);
    const bool y_number = all_digits(y);
    if (x_number && y_number) {
      // No leading zeros: the longer number is the larger.
      if (auto c = x.size() <=> y.size(); c != 0) return c;
      // Equal lengths make byte order numeric order: "19" < "21".
      if (auto c = x <=> y; c != 0) return c;
    } else if (x_number != y_number) {
      // A numeric identifier ranks below an alphanumeric one: "1" < "alpha".
      return x_number ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // When all shared identifiers are equal, the longer list ranks higher: 1.0.0-alpha <
  // 1.0.0-alpha.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace velmaris::updater
