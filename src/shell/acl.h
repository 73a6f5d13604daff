#pragma once

// The window's capability, resolved: the plug-in commands the page may call.
// Every other "plugin:" name is refused before any plug-in is looked up.

#include <span>
#include <string>
#include <string_view>

namespace velmaris::shell {

// The admitted full command names ("plugin:<plugin>|<command>"), sorted.
std::span<const std::string_view> admitted_plugin_commands();

// True when `name` (a full "plugin:" name, compared byte for byte) is admitted.
bool acl_admits(std::string_view name);

// "Command {} not allowed by ACL" with the full name.
std::string acl_refusal(std::string_view name);

// A "plugin:" name taken apart. `plugin` is the text between "plugin:" and
// the first "|" (the whole rest when there is none); `command` what follows.
struct PluginCommandName {
  std::string_view plugin;
  std::string_view command;
};

// Splits a name for which is_plugin_command (shell/plugin_call.h) holds.
PluginCommandName split_plugin_command(std::string_view name);

// "plugin {} not found" with the plug-in's name.
std::string plugin_not_found(std::string_view plugin);

}  // namespace velmaris::shell
