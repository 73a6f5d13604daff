/*
 * Writes the texts of argument errors and looks up bound commands by exact name.
 */
#include "ipc/registry.h"

#include <fmt/format.h>

namespace velmaris::ipc {
namespace detail {

std::string missing_key_reason(std::string_view command, std::string_view key) {
  return fmt::format("command {} missing required key {}", command, key);
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
  return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key);
}

// For a missing key "id" of delete_scan this gives "invalid args `id` for command `delete_scan`:
// command delete_scan missing required key id".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

}  // namespace detail

const BoundCommand* Registry::find(std::string_view name) const {
  auto found = commands_.find(name);
  return found == commands_.end() ? nullptr : &found->second;
}

}  // namespace velmaris::ipc
