#include "shell/opener_rule.h"
#include "shell/plugins/plugins.h"

namespace velmaris::shell {

// The `with` argument (a program to open the target with) is not read: every
// admitted target goes to the desktop's default handler.
void shell_plugin(std::string_view command, const PluginArgs& args, PluginContext& context, ipc::Resolver resolver) {
  if (command != "open") return resolver(Err(plugin_command_not_found("shell", command)));
  auto target = args.string("path");
  if (!target) return resolver(std::unexpected(target.error()));
  if (Status admitted = check_opener_target(*target); !admitted) {
    return resolver(std::unexpected(admitted.error()));
  }
  Status opened = context.services.opener.open(*target);
  if (!opened) return resolver(std::unexpected(opened.error()));
  resolver(std::string("null"));
}

}  // namespace velmaris::shell
