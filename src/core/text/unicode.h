#pragma once

// Unicode text operations on UTF-8 strings, by ICU with the root locale (no
// language-specific rules, whatever the process locale is).
//
// Input that is not valid UTF-8 is first made valid as utf8_lossy does (each
// maximal invalid subpart becomes U+FFFD); every result is valid UTF-8.
// None of these functions reports an error: ICU fails only when memory runs
// out (std::bad_alloc is thrown) or its data is missing from the installation
// (std::runtime_error naming the ICU error); a text longer than 715,827,882
// bytes once valid (ICU's limit) throws std::length_error.

#include <string>
#include <string_view>

namespace velmaris::text {

// Full case mapping: one code point may map to several ("ß" → "SS", "İ" →
// "i̇"); a capital sigma at the end of a word becomes the final "ς". Plain
// ASCII text is mapped without ICU (same result: only A-Z and a-z change).
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// Full case folding (the default folding, not the Turkic one): the form in
// which two texts that differ only in letter case compare equal ("Straße"
// and "STRASSE" both fold to "strasse").
std::string fold_case(std::string_view text);

// Canonical composition (NFC) and decomposition (NFD).
std::string to_nfc(std::string_view text);
std::string to_nfd(std::string_view text);

// Code-point properties. A value that is not a Unicode code point gives false.
bool is_white_space(char32_t code_point);   // the White_Space property
bool is_alphabetic(char32_t code_point);    // the Alphabetic property
bool is_numeric(char32_t code_point);       // general category Nd, Nl or No
bool is_alphanumeric(char32_t code_point);  // is_alphabetic or is_numeric
bool is_uppercase(char32_t code_point);     // the Uppercase property

}  // namespace velmaris::text
