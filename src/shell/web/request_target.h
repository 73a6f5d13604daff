#pragma once

// Reading the request target ("/path?query") as it came on the wire, so that
// velmaris-web decodes each part once, by its own rules.

#include <optional>
#include <string>
#include <string_view>

namespace velmaris::shell::web {

// The path: the target up to the first '?', still percent-encoded.
std::string_view target_path(std::string_view target);

// The percent-decoded value of the first `name=value` pair of the query
// ('&'-separated; '+' is kept as '+'); nullopt when the query has no such
// pair. A pair without '=' has the empty value.
std::optional<std::string> query_value(std::string_view target, std::string_view name);

}  // namespace velmaris::shell::web
