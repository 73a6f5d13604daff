/*
 * Routes the updater plug-in's commands to the host's UpdaterControl and rejects every command
 * with the plug-in-not-found text when the host has none. The three commands that take an rid
 * share one required u32 read, and each passes the resolver to the updater, which answers it.
 */
#include "shell/acl.h"
#include "shell/plugins/plugins.h"

namespace velmaris::shell {

void updater_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver) {
  UpdaterControl* updater = context.services.updater;
  if (updater == nullptr) return resolver(Err(plugin_not_found("updater")));
  if (command == "check") return updater->check(std::move(resolver));
  if (command == "download" || command == "install" || command == "download_and_install") {
    auto rid = args.u32("rid");
    if (!rid) return resolver(std::unexpected(rid.error()));
    if (command == "download") return updater->download(*rid, std::move(resolver));
    if (command == "install") return updater->install(*rid, std::move(resolver));
    return updater->download_and_install(*rid, std::move(resolver));
  }
  resolver(Err(plugin_command_not_found("updater", command)));
}

}  // namespace velmaris::shell
