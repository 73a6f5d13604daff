#pragma once

// Strings as JSON output and as the reader's messages show them.

#include <string>
#include <string_view>

namespace velmaris::json {

// Appends `text` as a JSON string literal, quotes included. Escapes `"` and
// `\`, writes \b \f \n \r \t, other control characters below 0x20 as \u00XX
// (lowercase hex), and everything else as it is (DEL and non-ASCII included).
// Bytes that are not valid UTF-8 never reach the output: each maximal invalid
// subpart becomes U+FFFD, so the result is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

// `text` in double quotes as the reader's messages quote a string found:
// \" \\ \n \r \t \0, and other control characters (C0, DEL, C1) as \u{hex}
// ("\u{1b}"). Invalid UTF-8 becomes U+FFFD.
std::string quote_for_message(std::string_view text);

}  // namespace velmaris::json
