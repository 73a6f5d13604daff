/*
 * Binds export and import of a drive profile. Export checks output_path with
 * require_absolute_or_empty before anything is written, while import passes its path on with no
 * check here.
 */
#include <string>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "profiles/profile_export.h"
#include "profiles/profile_import.h"

namespace velmaris::commands {

void register_profile_exchange_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::export_drive_profile>([](const std::string& scan_id, const std::string& drive_name,
                                                       const std::string& output_path) -> Result<std::string> {
    // If the path check fails, its error becomes the command's error and export_drive_profile is
    // never called.
    if (Status absolute = require_absolute_or_empty(output_path); !absolute) return Err(std::move(absolute.error()));
    return profiles::export_drive_profile(scan_id, drive_name, output_path);
  });
  registry.bind<ipc::command::import_drive_profile>(
      [](const std::string& file_path) -> Result<std::string> { return profiles::import_drive_profile(file_path); });
}

}  // namespace velmaris::commands
