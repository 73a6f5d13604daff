/*
 * Binds the two space commands; each forwards the scan id and drive name to a space function, and
 * its return type is deduced from that function.
 */
#include <string>
#include <vector>

#include "commands/all_commands.h"
#include "space/format_upgrades.h"
#include "space/space_analysis.h"

namespace velmaris::commands {

void register_space_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::analyze_drive_space>([](const std::string& scan_id, const std::string& drive_name) {
    return space::analyze_drive_space(scan_id, drive_name);
  });
  registry.bind<ipc::command::detect_format_upgrades>([](const std::string& scan_id, const std::string& drive_name) {
    return space::detect_format_upgrades(scan_id, drive_name);
  });
}

}  // namespace velmaris::commands
