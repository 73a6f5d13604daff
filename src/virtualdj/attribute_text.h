#pragma once

// The text of an XML attribute value as VirtualDJ's database.xml holds it:
// characters, the five predefined entities (&amp; &lt; &gt; &quot; &apos;)
// and numeric character references (&#38; &#x26;). File paths are compared,
// tested on disk and cut into folder keys in their decoded form; a prefix
// written back goes in encoded, so the file stays one that an XML reader
// (VirtualDJ) accepts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmaris::virtualdj {

// `raw` with its references replaced by the characters they stand for. A
// reference that is not one of the above, or whose number is not a character
// XML allows (&#0;, &#xD800;, beyond U+10FFFF), and a lone "&" stay as
// written ("&foo;" → "&foo;"). Never fails.
std::string decode_attribute_text(std::string_view raw);

// The number of bytes of `raw` whose decoded form is exactly the first
// `decoded_length` bytes of decode_attribute_text(raw); none when that
// length falls inside the characters of one reference or past the end.
std::optional<std::size_t> raw_length_of_decoded_prefix(std::string_view raw, std::size_t decoded_length);

// `text` ready to stand inside a quoted attribute value (either quote): "&",
// "<", ">", '"' and "'" as entities, tab, line feed and carriage return as
// character references (an XML reader would turn them into blanks
// otherwise), everything else as it is. None when `text` is not valid UTF-8
// or holds a character XML cannot carry (NUL, another control character
// below U+0020, U+FFFE, U+FFFF).
std::optional<std::string> encode_attribute_text(std::string_view text);

}  // namespace velmaris::virtualdj
