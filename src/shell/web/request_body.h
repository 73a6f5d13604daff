#pragma once

// What a request's head says of its body, judged once for velmaris-web. A
// body is taken only when its end is certain: one Transfer-Encoding
// "chunked" alone, or Content-Length digits, all alike. Anything else could
// be read to another end by another reader on the way, so it is refused
// before any of it is read; and only the methods whose requests carry a body
// (method_takes_body) may declare one.

#include <span>
#include <string>
#include <string_view>

namespace velmaris::shell::web {

enum class DeclaredBody {
  kNone,      // no Transfer-Encoding, and no Content-Length or only zeros
  kFramed,    // one Transfer-Encoding "chunked" alone, or Content-Length digits, all alike, not all zeros
  kUnframed,  // anything else: a length that is not digits, lengths that differ, another coding, a
              // coding beside a length; its end is not known for sure
};

// The values of the request's Transfer-Encoding and Content-Length headers,
// in the order received.
DeclaredBody declared_body(std::span<const std::string> transfer_encodings,
                           std::span<const std::string> content_lengths);

// Whether a request of this method may declare a body: POST, PUT, PATCH and
// DELETE. Any other's body is refused unread.
bool method_takes_body(std::string_view method);

}  // namespace velmaris::shell::web
