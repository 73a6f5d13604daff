/*
 * Reads one Range header value against a body size and chooses a whole, part or unsatisfiable
 * answer. decimal reads the numbers and part builds the kPart result. Only a single "bytes=" range
 * is ever served as a part. Lists and malformed values fall back to the whole body.
 */
#include "shell/web/byte_range.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/text/ascii_case.h"

namespace velmaris::shell::web {
namespace {

constexpr std::string_view kBytesUnit = "bytes=";

// A run of decimal digits as a number, the largest one for any that does not
// fit; nullopt for an empty text or one with anything but digits.
std::optional<std::uint64_t> decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Saturates instead of wrapping: once value*10+digit would pass kMax, value becomes kMax, and
    // it stays kMax for every later digit.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

SelectedRange part(std::uint64_t first, std::uint64_t length) {
  return {.answer = RangeAnswer::kPart, .part = {.first = first, .length = length}};
}

}  // namespace

SelectedRange select_byte_range(std::string_view range, std::uint64_t size) {
  constexpr SelectedRange kWhole{};
  constexpr SelectedRange kUnsatisfiable{.answer = RangeAnswer::kUnsatisfiable, .part = {}};
  // The unit check ignores case, so "Bytes=0-9" is read as a byte range.
  if (range.size() < kBytesUnit.size() ||
      !text::equals_ignoring_ascii_case(range.substr(0, kBytesUnit.size()), kBytesUnit)) {
    return kWhole;
  }
  const std::string_view range_set = range.substr(kBytesUnit.size());
  const std::size_t dash = range_set.find('-');
  // Any comma means several ranges, which are answered whole even when each one is valid.
  if (range_set.find(',') != std::string_view::npos || dash == std::string_view::npos) return kWhole;
  const std::string_view first_text = range_set.substr(0, dash);
  const std::string_view last_text = range_set.substr(dash + 1);
  const std::optional<std::uint64_t> last = decimal(last_text);
  // A last part that is present but not all digits, as in "0-x", makes the value no range. An
  // empty last part means "to the end".
  if (!last_text.empty() && !last) return kWhole;

  if (first_text.empty()) {
    if (!last) return kWhole;
    // "-0" asks for no bytes, which no part can name.
    if (*last == 0) return kUnsatisfiable;
    if (size == 0) return kWhole;
    const std::uint64_t length = std::min(*last, size);
    // For a suffix with size 100, "-30" gives first 70 and length 30, while "-500" is cut to first
    // 0 and length 100.
    return part(size - length, length);
  }
  const std::optional<std::uint64_t> first = decimal(first_text);
  if (!first || (last && *last < *first)) return kWhole;
  // With size 100, "100-" or "150-199" starts past the last byte (99) and is unsatisfiable.
  if (*first >= size) return kUnsatisfiable;
  const std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
  // With size 100, "10-200" has its end cut to 99, which gives first 10 and length 90.
  return part(*first, end - *first + 1);
}

}  // namespace velmaris::shell::web
