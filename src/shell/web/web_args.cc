/*
 * Parses the --port argument and reads and writes the remembered-port file. Both go through the
 * same decimal check, parse_port, which takes 0 to 65535; a remembered port must also be nonzero.
 */
#include "shell/web/web_args.h"

#include <fmt/format.h>

#include <charconv>
#include <string>

#include "core/data_dir.h"
#include "core/store_file.h"

namespace velmaris::shell::web {
namespace {

Result<int> parse_port(std::string_view text) {
  int port = -1;
  // from_chars takes no sign or blank, so only plain digits pass.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // Each case fails separately: "80x" stops at 'x' and fails the end check, "-1" parses but is
  // below 0, "70000" is above 65535, and a value too large for int reports an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
    return Err("invalid port `{}`", text);
  }
  return port;
}

}  // namespace

Result<std::optional<int>> parse_web_port(std::span<const std::string_view> args) {
  std::optional<int> port;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Arguments are consumed as pairs, so anything other than a flag in flag position, even a
    // second bare number, is rejected.
    if (args[i] != "--port") return Err("unexpected argument `{}`", args[i]);
    if (port) return Err("--port given twice");
    if (i + 1 == args.size()) return Err("missing value for --port");
    Result<int> parsed = parse_port(args[++i]);
    // The error is moved into a fresh unexpected, so the Result<optional<int>> carries
    // parse_port's message.
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    port = *parsed;
  }
  return port;
}

std::filesystem::path remembered_port_path() { return data_dir() / "web_port"; }

std::optional<int> read_remembered_port(fs::FileSystem& file_system, const std::filesystem::path& file) {
  Result<std::optional<std::string>> bytes = read_store_file(file_system, file);
  if (!bytes || !*bytes) return std::nullopt;
  std::string_view text = **bytes;
  // Only the single line feed that remember_port writes is removed; a "\r\n" or a second line feed
  // leaves characters that make parse_port fail.
  if (text.ends_with('\n')) text.remove_suffix(1);
  Result<int> port = parse_port(text);
  // A stored 0 gives nullopt, the same as a missing or unreadable file.
  if (!port || *port == 0) return std::nullopt;
  return *port;
}

Status remember_port(fs::FileSystem& file_system, const std::filesystem::path& file, int port) {
  return write_store_file_atomic(file_system, file, fmt::format("{}\n", port));
}

// The null check has to come first, because building a string_view from a null pointer is
// undefined.
bool test_hooks_requested(const char* value) { return value != nullptr && std::string_view(value) == "1"; }

}  // namespace velmaris::shell::web
