#pragma once

// Names of shell plug-in commands: "plugin:" + plug-in + "|" + command. Both
// hosts send such names here instead of to the command dispatcher.

#include <string_view>

#include "ipc/ipc_call.h"

namespace velmaris::shell {

// True when `name` begins "plugin:".
bool is_plugin_command(std::string_view name);

// The plug-in's name: the text between "plugin:" and the first "|", or the
// rest of the name when there is no "|".
// REQUIRES: is_plugin_command(name).
std::string_view plugin_name_of(std::string_view name);

// Answers a plug-in call for which no plug-in is registered: rejects it with
// "plugin {} not found" (the plug-in's name). This is what every plug-in call
// gets until the plug-ins and their permission check are installed.
void reject_unknown_plugin(std::string_view name, ipc::IpcArgs args, const ipc::Resolver& resolver);

}  // namespace velmaris::shell
