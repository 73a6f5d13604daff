// The plug-ins whose answers are fixed: the application's identity, resource
// handles (only the updater's are handed out), and the file system (its scope is
// empty, so every path is forbidden).

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/version.h"
#include "shell/plugins/plugins.h"

namespace velmaris::shell {

std::string plugin_command_not_found(std::string_view plugin, std::string_view command) {
  return fmt::format("Command plugin:{}|{} not found", plugin, command);
}

void app_plugin(std::string_view command, const PluginArgs&, PluginContext&, ipc::Resolver resolver) {
  if (command == "name") return resolver(nlohmann::json(kProductName).dump());
  if (command == "version") return resolver(nlohmann::json(kProductVersion).dump());
  if (command == "identifier") return resolver(nlohmann::json(kProductIdentifier).dump());
  resolver(Err(plugin_command_not_found("app", command)));
}

void resources_plugin(std::string_view command, const PluginArgs& args, PluginContext& context,
                      ipc::Resolver resolver) {
  if (command != "close") return resolver(Err(plugin_command_not_found("resources", command)));
  auto rid = args.u32("rid");
  if (!rid) return resolver(std::unexpected(rid.error()));
  // The updater's handles are the only resources handed out.
  if (context.services.updater != nullptr) (void)context.services.updater->close(*rid);
  resolver(std::string("null"));
}

void fs_plugin(std::string_view, const PluginArgs& args, PluginContext&, ipc::Resolver resolver) {
  std::string path;
  if (const nlohmann::json& all = args.all(); all.is_object()) {
    if (auto it = all.find("path"); it != all.end() && it->is_string()) path = it->get<std::string>();
  }
  resolver(Err("forbidden path: {}", path));
}

}  // namespace velmaris::shell
