/*
 * Answers the process plug-in. exit reads an optional 32-bit code, default 0, and hands it to the
 * host. restart passes on the host's failure text. Both answer null when the host returns.
 */
#include "shell/plugins/plugins.h"

namespace velmaris::shell {

void process_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver) {
  if (command == "exit") {
    auto code = args.optional_i32("code", 0);
    if (!code) return resolver(std::unexpected(code.error()));
    context.services.process.exit(*code);
    return resolver(std::string("null"));
  }
  if (command == "restart") {
    Status restarted = context.services.process.restart();
    if (!restarted) return resolver(std::unexpected(restarted.error()));
    return resolver(std::string("null"));
  }
  resolver(Err(plugin_command_not_found("process", command)));
}

}  // namespace velmaris::shell
