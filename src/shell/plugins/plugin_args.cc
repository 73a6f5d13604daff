/*
 * Reads typed values from one plug-in call's JSON arguments. parse builds a PluginArgs holding the
 * command name and either the parsed JSON root or a byte-payload flag. Every typed reader goes
 * through find, which fails for a byte payload and yields nullptr for a non-object root, an absent
 * key or null. Each reader then turns nullptr into its fallback or a missing-key error, and turns
 * a wrong JSON type into invalid's uniform text.
 */
#include "shell/plugins/plugin_args.h"

#include <fmt/format.h>

#include <limits>
#include <utility>

#include "core/json/dom_parse.h"

namespace velmaris::shell {
namespace {

std::string mismatch(const nlohmann::json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", value.type_name(), expected);
}

}  // namespace

Result<PluginArgs> PluginArgs::parse(std::string_view command, const ipc::IpcArgs& args) {
  // A byte payload keeps a null root, and the bytes flag makes later key reads fail instead of
  // reading as absent.
  if (std::holds_alternative<ipc::BytesPayload>(args)) return PluginArgs(std::string(command), nullptr, true);
  Result<nlohmann::json> root = json::parse_dom(std::get<ipc::JsonArgs>(args).text);
  if (!root) return std::unexpected(std::move(root.error()));
  return PluginArgs(std::string(command), std::move(*root), false);
}

std::unexpected<std::string> PluginArgs::invalid(std::string_view key, std::string_view reason) const {
  return Err("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

Result<const nlohmann::json*> PluginArgs::find(std::string_view key) const {
  if (bytes_) {
    return invalid(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                    command_, key));
  }
  // A non-object root, such as an array, a number or null, behaves as if every key were absent, so
  // the optional readers return their fallback.
  if (!root_.is_object()) return nullptr;
  auto it = root_.find(key);
  if (it == root_.end() || it->is_null()) return nullptr;
  return &*it;
}

Result<std::string> PluginArgs::string(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (*value == nullptr) return invalid(key, fmt::format("command {} missing required key {}", command_, key));
  if (!(*value)->is_string()) return invalid(key, mismatch(**value, "a string"));
  return (*value)->get<std::string>();
}

Result<std::optional<std::string>> PluginArgs::optional_string(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (*value == nullptr) return std::optional<std::string>();
  if (!(*value)->is_string()) return invalid(key, mismatch(**value, "a string"));
  return std::optional<std::string>((*value)->get<std::string>());
}

Result<bool> PluginArgs::optional_bool(std::string_view key, bool fallback) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (*value == nullptr) return fallback;
  if (!(*value)->is_boolean()) return invalid(key, mismatch(**value, "a boolean"));
  return (*value)->get<bool>();
}

Result<int> PluginArgs::optional_i32(std::string_view key, int fallback) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (*value == nullptr) return fallback;
  const nlohmann::json& number = **value;
  // The JSON reader stores non-negative integers as unsigned, so this branch covers 0 to
  // 2147483647. 2147483648 falls through to the error.
  if (number.is_number_unsigned() && number.get<std::uint64_t>() <= std::numeric_limits<int>::max()) {
    return static_cast<int>(number.get<std::uint64_t>());
  }
  // Signed storage here holds negatives, so -2147483649 is below int's minimum and fails.
  // Floating-point values such as 1.0 match neither branch and are rejected.
  if (number.is_number_integer() && !number.is_number_unsigned() &&
      number.get<std::int64_t>() >= std::numeric_limits<int>::min()) {
    return static_cast<int>(number.get<std::int64_t>());
  }
  return invalid(key, mismatch(number, "i32"));
}

Result<unsigned> PluginArgs::u32(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  if (*value == nullptr) return invalid(key, fmt::format("command {} missing required key {}", command_, key));
  const nlohmann::json& number = **value;
  // Negative integers, floats and any value above unsigned's maximum are all rejected with the u32
  // mismatch text.
  if (number.is_number_unsigned() && number.get<std::uint64_t>() <= std::numeric_limits<unsigned>::max()) {
    return static_cast<unsigned>(number.get<std::uint64_t>());
  }
  return invalid(key, mismatch(number, "u32"));
}

Result<nlohmann::json> PluginArgs::value(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::unexpected(value.error());
  // Absent and null both read as a JSON null, so callers cannot tell them apart.
  if (*value == nullptr) return nlohmann::json(nullptr);
  return **value;
}

}  // namespace velmaris::shell
