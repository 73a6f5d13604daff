#pragma once

// The arguments of one plug-in call, read by key with the same texts as the
// program's commands: "invalid args `{key}` for command `{command}`: {reason}".

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "ipc/ipc_call.h"

namespace velmaris::shell {

class PluginArgs {
 public:
  // Fails with the JSON reader's message when the text is not JSON, and with
  // "recursion limit exceeded" when it nests deeper than the commands'
  // arguments may (json::kMaxDepth), before anything copies or records it. A
  // byte payload is accepted here; reading any key of it then fails.
  static Result<PluginArgs> parse(std::string_view command, const ipc::IpcArgs& args);

  // A required string.
  Result<std::string> string(std::string_view key) const;
  // An optional string: absent and null read as nothing.
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  // An optional boolean: absent and null read as `fallback`.
  Result<bool> optional_bool(std::string_view key, bool fallback) const;
  // An optional signed 32-bit integer: absent and null read as `fallback`.
  Result<int> optional_i32(std::string_view key, int fallback) const;
  // A required unsigned 32-bit integer.
  Result<unsigned> u32(std::string_view key) const;
  // Any JSON value; absent reads as null. Fails only for a byte payload.
  Result<nlohmann::json> value(std::string_view key) const;

  // The whole argument value as received (a byte payload reads as null).
  const nlohmann::json& all() const { return root_; }
  std::string_view command() const { return command_; }

 private:
  PluginArgs(std::string command, nlohmann::json root, bool bytes)
      : command_(std::move(command)), root_(std::move(root)), bytes_(bytes) {}
  // The value under `key`; nullptr when absent or null. Fails for a byte payload.
  Result<const nlohmann::json*> find(std::string_view key) const;
  std::unexpected<std::string> invalid(std::string_view key, std::string_view reason) const;

  std::string command_;
  nlohmann::json root_;
  bool bytes_ = false;
};

}  // namespace velmaris::shell
