#pragma once

// How velmaris-web encodes what it sends. It serves 127.0.0.1 only, where
// moving bytes costs far less than compressing them: the answers of commands
// and routes go out as they are (no content coding), and only the embedded
// interface, stored brotli-compressed in the executable, goes out in that form
// to a client that accepts it. A request body sent compressed is inflated
// before its route sees it, within the route's bound.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmaris::shell::web {

// True when the Accept-Encoding values admit `coding` ("br"): it is listed
// (case-insensitively) without a quality of zero, or "*" is listed with a
// non-zero quality and `coding` is not listed. No values admit nothing.
bool accepts_coding(std::span<const std::string> accept_encoding_values, std::string_view coding);

// A request body as its route takes it, or the status to refuse it with.
struct DecodedBody {
  int refusal = 0;  // 0: taken; 413 past the bound; 415 a coding not read here; 400 bytes not in their coding;
                    // 503 given up as the server stops
  std::string bytes;
};

// `body` decoded from the request's Content-Encoding values: none or
// "identity" as it is; one "gzip", "x-gzip" or "deflate" (zlib or gzip
// data) or "br" inflated (names compared without case). Anything else,
// several codings among them, is 415; data that does not end where its
// coding ends is 400; a result of more than `limit` bytes is 413, found
// without ever holding more than `limit` bytes and one step of output.
// Inflating a body near the bound takes seconds: it is given up (503) at
// the first step after `stopping` (when given) turns true, so that a
// stopping server need not wait for it.
DecodedBody decode_request_body(std::span<const std::string> content_encoding_values, std::string body,
                                std::uint64_t limit, const std::atomic<bool>* stopping = nullptr);

}  // namespace velmaris::shell::web
