/*
 * Checks the Host and Origin header values against this server's loopback names and port.
 */
#include "shell/web/request_origin.h"

#include <fmt/format.h>

namespace velmaris::shell::web {

bool is_own_origin_request(std::span<const std::string> host_values, std::span<const std::string> origin_values,
                           int port, OpaqueOrigin opaque) {
  if (host_values.size() != 1) return false;
  const std::string& host = host_values.front();
  if (host != fmt::format("127.0.0.1:{}", port) && host != fmt::format("localhost:{}", port)) {
    return false;
  }
  // An absent Origin passes; two Origin values fail even if both match.
  if (origin_values.empty()) return true;
  if (origin_values.size() != 1) return false;
  const std::string& origin = origin_values.front();
  if (origin == "null") return opaque == OpaqueOrigin::kAdmitted;
  return origin == fmt::format("http://127.0.0.1:{}", port) || origin == fmt::format("http://localhost:{}", port);
}

}  // namespace velmaris::shell::web
