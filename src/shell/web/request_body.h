#pragma once

// What a request's head says of its body, judged once for velmaris-web. A
// body is taken only when every reader on the way would find its end where
// httplib does: httplib reads a body as chunked when its first
// Transfer-Encoding is "chunked" (in any letter case), else as long as its
// first Content-Length read as a number (whatever else the text holds), else
// to the end of the connection; and it reads one only for the methods whose
// handlers take a body (body_read_by_httplib).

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

// Whether httplib reads the body of a request of this method (it leaves any
// other's unread on the connection).
bool body_read_by_httplib(std::string_view method);

}  // namespace velmaris::shell::web
