/*
 * Sends each page call either to a shell plug-in or to the program's dispatcher. Plug-in calls
 * pass the ACL and have their arguments parsed once. They may be recorded, then go to a handler
 * looked up by plug-in name, together with the router's PluginContext.
 */
#include "shell/plugin_router.h"

#include <fmt/format.h>

#include <utility>

#include "shell/acl.h"
#include "shell/plugin_call.h"

namespace velmaris::shell {
namespace {

using PluginHandler = void (*)(std::string_view, const PluginArgs&, PluginContext&, ipc::Resolver);

// Plug-in names with no handler here give nullptr, which invoke_plugin turns into the not-found
// refusal.
PluginHandler find_plugin(std::string_view plugin) {
  if (plugin == "dialog") return &dialog_plugin;
  if (plugin == "shell") return &shell_plugin;
  if (plugin == "process") return &process_plugin;
  if (plugin == "event") return &event_plugin;
  if (plugin == "window") return &window_plugin;
  if (plugin == "app") return &app_plugin;
  if (plugin == "resources") return &resources_plugin;
  if (plugin == "fs") return &fs_plugin;
  if (plugin == "updater") return &updater_plugin;
  return nullptr;  // menu, tray, image, path, webview
}

bool recorded_plugin(std::string_view plugin) {
  return plugin == "dialog" || plugin == "shell" || plugin == "process" || plugin == "updater";
}

}  // namespace

CallRouter::CallRouter(ShellServices services, DispatchCommand dispatch)
    : context_{services}, dispatch_(std::move(dispatch)) {}

void CallRouter::route(std::string_view name, ipc::IpcArgs args, ipc::Resolver resolver) {
  if (is_plugin_command(name)) return invoke_plugin(name, args, std::move(resolver));
  // The dispatcher consumes the resolver only when it takes the call.
  ipc::Resolver kept = resolver;
  if (!dispatch_(name, std::move(args), std::move(resolver))) kept(Err("Command {} not found", name));
}

void CallRouter::invoke_plugin(std::string_view name, const ipc::IpcArgs& args, ipc::Resolver resolver) {
  if (!acl_admits(name)) return resolver(Err(acl_refusal(name)));
  const auto [plugin, command] = split_plugin_command(name);
  auto parsed = PluginArgs::parse(command, args);
  // Recording comes before the handler lookup and the parse check, so a call with bad arguments is
  // still recorded, with null in place of its arguments.
  if (context_.services.recorder != nullptr && recorded_plugin(plugin)) {
    context_.services.recorder->record(name, parsed ? parsed->all() : nlohmann::json(nullptr));
  }
  PluginHandler handler = find_plugin(plugin);
  if (handler == nullptr) return resolver(Err(plugin_not_found(plugin)));
  // Argument errors are reported only once the plug-in is known to exist, so an unknown plug-in
  // takes precedence over bad arguments.
  if (!parsed) return resolver(std::unexpected(parsed.error()));
  handler(command, *parsed, context_, std::move(resolver));
}

}  // namespace velmaris::shell
