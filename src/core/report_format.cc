/*
 * Formats text and numbers for the HTML reports: escaping of the four characters that can break
 * markup, comma grouping of counts, and byte sizes in units of 1024. Both size formats share one
 * helper that picks the unit by logarithm. Every fractional figure goes through format_fixed, so
 * rounding is ties to even on the binary value.
 */
#include "core/report_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/rounding.h"

namespace velmaris {

void append_html_escaped(std::string& out, std::string_view text) {
  // Characters that need no escape are copied as whole runs. For "a<b", at i = 1 "a" and "&lt;"
  // are appended and plain becomes 2, so the final append adds "b".
  std::size_t plain = 0;  // the start of the run not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    out.append(text.substr(plain, i - plain)).append(entity);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

std::string html_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  append_html_escaped(escaped, text);
  return escaped;
}

std::string format_count(std::uint64_t count) {
  const std::string digits = fmt::format("{}", count);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the count of digits from it to the end is a multiple of
    // three. For 1234567 (7 digits) that is at i = 1 and i = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

namespace {

// The unit k = floor(ln(bytes) / ln(1024)), capped at TB, and the quotient
// with one decimal; bytes in whole numbers unless `decimal_bytes`.
std::string format_size_in_units(std::uint64_t bytes, bool decimal_bytes) {
  static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
  constexpr double kLn1024 = 6.931471805599453;
  if (bytes == 0) return "0 B";
  const double size = static_cast<double>(bytes);
  // floor(ln(bytes) / ln(1024)) is exact for the powers of 1024 themselves.
  const auto unit = static_cast<std::size_t>(std::floor(std::log(size) / kLn1024));
  // Below 1024 bytes the count is shown whole unless decimals were asked for.
  if (unit == 0 && !decimal_bytes) return fmt::format("{} B", bytes);
  const std::size_t capped = std::min<std::size_t>(unit, kUnits.size() - 1);
  const double quotient = size / std::pow(1024.0, static_cast<double>(capped));
  return fmt::format("{} {}", format_fixed(quotient, 1), kUnits[capped]);
}

}  // namespace

std::string format_size(std::uint64_t bytes) { return format_size_in_units(bytes, false); }

std::string format_size_one_decimal(std::uint64_t bytes) { return format_size_in_units(bytes, true); }

std::string format_drive_size(std::uint64_t bytes) {
  const double gigabytes = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
  if (gigabytes >= 1000.0) return format_fixed(gigabytes / 1024.0, 1) + " TB";
  return format_fixed(gigabytes, 1) + " GB";
}

}  // namespace velmaris
