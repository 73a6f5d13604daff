/*
 * Recognises "plugin:" call names, extracts the plug-in's name and rejects a call for which no
 * plug-in exists.
 */
#include "shell/plugin_call.h"

#include <cassert>

namespace velmaris::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

bool is_plugin_command(std::string_view name) { return name.starts_with(kPluginPrefix); }

std::string_view plugin_name_of(std::string_view name) {
  assert(is_plugin_command(name));
  const std::string_view rest = name.substr(kPluginPrefix.size());
  // "plugin:dialog|open" gives "dialog"; with no "|", find returns npos and substr keeps the whole
  // rest.
  return rest.substr(0, rest.find('|'));
}

void reject_unknown_plugin(std::string_view name, ipc::IpcArgs /*args*/, const ipc::Resolver& resolver) {
  resolver(Err("plugin {} not found", plugin_name_of(name)));
}

}  // namespace velmaris::shell
