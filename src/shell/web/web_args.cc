#include "shell/web/web_args.h"

#include <charconv>

namespace velmaris::shell::web {
namespace {

Result<int> parse_port(std::string_view text) {
  int port = -1;
  // from_chars takes no sign or blank, so only plain digits pass.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
    return Err("invalid port `{}`", text);
  }
  return port;
}

}  // namespace

Result<int> parse_web_port(std::span<const std::string_view> args) {
  bool port_given = false;
  int port = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--port") return Err("unexpected argument `{}`", args[i]);
    if (port_given) return Err("--port given twice");
    if (i + 1 == args.size()) return Err("missing value for --port");
    Result<int> parsed = parse_port(args[++i]);
    if (!parsed) return parsed;
    port = *parsed;
    port_given = true;
  }
  return port;
}

bool test_hooks_requested(const char* value) { return value != nullptr && std::string_view(value) == "1"; }

}  // namespace velmaris::shell::web
