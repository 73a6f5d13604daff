#pragma once

// The plug-ins the shell provides. Each takes a call that the ACL admitted,
// with the command's name inside the plug-in, and answers `resolver` exactly
// once (with compact JSON or a rejection text).

#include <atomic>
#include <string_view>

#include "ipc/ipc_call.h"
#include "shell/plugins/plugin_args.h"
#include "shell/plugins/services.h"

namespace velmaris::shell {

struct PluginContext {
  ShellServices services;
  std::atomic<unsigned> next_event_id{1};
};

// message, open, save.
void dialog_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// open: the opener rule, then the host's opener.
void shell_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// exit, restart.
void process_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// listen, unlisten, emit, emit_to.
void event_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// set_title and the queries.
void window_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// name, version, identifier.
void app_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// check, download, install, download_and_install.
void updater_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// close.
void resources_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);
// Every admitted command answers "forbidden path: {}": the file-system scope
// is empty.
void fs_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver);

// The rejection for a command of a provided plug-in that this shell does not
// implement: "Command {} not found" with the full name.
std::string plugin_command_not_found(std::string_view plugin, std::string_view command);

}  // namespace velmaris::shell
