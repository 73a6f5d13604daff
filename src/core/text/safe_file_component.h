#pragma once

// A text made safe as one component of a file name.

#include <string>
#include <string_view>

namespace velmaris::text {

// `text` with every character (code point) that is neither alphabetic,
// numeric (Nd, Nl, No), "_" nor "-" replaced by one "_": "My Drive 2" →
// "My_Drive_2", "Gig.Set" → "Gig_Set", "Küche" stays "Küche", "a/../b" →
// "a____b". A byte sequence that is not valid UTF-8 becomes one "_" per
// maximal invalid subpart. The result never holds "/", "." or a NUL byte, so
// it names a file in the folder it is joined to. Never fails.
std::string safe_file_component(std::string_view text);

}  // namespace velmaris::text
