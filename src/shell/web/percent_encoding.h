#pragma once

// Percent-encoding for the parts of velmaris-web's URLs that carry our own
// values: the invoke key (fragment and query) and command names (path).

#include <string>
#include <string_view>

namespace velmaris::shell::web {

// Encodes as JavaScript's encodeURIComponent does for well-formed text: every
// byte except A-Z a-z 0-9 and - _ . ! ~ * ' ( ) becomes %XX (upper-case hex).
// Bytes are encoded as they are, so UTF-8 text comes out as the browser's.
std::string encode_uri_component(std::string_view text);

// Decodes every %XX (either hex case) to its byte. A '%' not followed by two
// hex digits stays as it is; '+' stays '+' (it is not a space here). Never
// fails.
std::string percent_decode(std::string_view text);

}  // namespace velmaris::shell::web
