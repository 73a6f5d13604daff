/*
 * Binds the single get_app_info command to a lambda that returns the application's info.
 */
#include "commands/all_commands.h"
#include "ipc/app_info.h"

namespace velmaris::commands {

void register_app_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::get_app_info>([]() -> Result<AppInfo> { return get_app_info(); });
}

}  // namespace velmaris::commands
