#pragma once

// Text helpers shared by the HTML reports. They hold no state and cannot fail.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmaris {

// `text` safe inside HTML element content and inside a double-quoted
// attribute value: "&" → "&amp;", "<" → "&lt;", ">" → "&gt;", '"' →
// "&quot;". Everything else (the apostrophe, control characters, non-ASCII)
// passes through unchanged; an entity already in the text is escaped again
// ("&amp;" → "&amp;amp;").
std::string html_escape(std::string_view text);

// html_escape(text) appended to `out`.
void append_html_escaped(std::string& out, std::string_view text);

// The decimal digits of `count` grouped by three with commas:
// 1234567 → "1,234,567"; 0 → "0".
std::string format_count(std::uint64_t count);

// A byte count in units of 1024: "0 B"; 1 .. 1023 as "{n} B"; above that the
// unit k = floor(ln(bytes) / ln(1024)), capped at TB, and the quotient with one
// decimal rounded ties to even: 1536 → "1.5 KB", 1280 → "1.2 KB",
// 1,048,575 → "1024.0 KB" (the unit is chosen before rounding), 1024^5 →
// "1024.0 TB".
std::string format_size(std::uint64_t bytes);

// format_size with one decimal in every unit, bytes too: "0 B"; 1 → "1.0 B",
// 1023 → "1023.0 B", 1536 → "1.5 KB". The display text of the sync dry run.
std::string format_size_one_decimal(std::uint64_t bytes);

// A drive's total size in binary gigabytes g = bytes / 2^30 with one decimal,
// ties to even on the binary value: "{g} GB" below 1000.0, from there
// "{g / 1024} TB" ("999.9 GB", then "1.0 TB" for exactly 1000 gigabytes).
std::string format_drive_size(std::uint64_t bytes);

}  // namespace velmaris
