#pragma once

// How velmaris-web encodes what it sends. It serves 127.0.0.1 only, where
// moving bytes costs far less than compressing them: the answers of commands
// and routes go out as they are (no content coding), and only the embedded
// interface, stored brotli-compressed in the executable, goes out in that form
// to a client that accepts it.

#include <span>
#include <string>
#include <string_view>

namespace velmaris::shell::web {

// True when the Accept-Encoding values admit `coding` ("br"): it is listed
// (case-insensitively) without a quality of zero, or "*" is listed with a
// non-zero quality and `coding` is not listed. No values admit nothing.
bool accepts_coding(std::span<const std::string> accept_encoding_values, std::string_view coding);

}  // namespace velmaris::shell::web
