#pragma once

// The first check on every velmaris-web request: it must be addressed to this
// server by its loopback name (so a page of another site that has its name
// resolve to 127.0.0.1 is refused) and, when a browser says which page sent
// it, come from this server's own page (or, where the route allows it, from a
// sandboxed page, whose origin is opaque).

#include <span>
#include <string>

namespace velmaris::shell::web {

// Whether a route admits a request whose Origin is "null", the opaque origin
// of a sandboxed page (an opened file's tab).
enum class OpaqueOrigin { kRefused, kAdmitted };

// True when there is exactly one Host value and it is "127.0.0.1:PORT" or
// "localhost:PORT", and there is either no Origin value or exactly one, equal
// to "http://127.0.0.1:PORT" or "http://localhost:PORT" (or to "null" when
// `opaque` is kAdmitted). Comparisons are exact (browsers send these names in
// lower case).
bool is_own_origin_request(std::span<const std::string> host_values, std::span<const std::string> origin_values,
                           int port, OpaqueOrigin opaque = OpaqueOrigin::kRefused);

}  // namespace velmaris::shell::web
