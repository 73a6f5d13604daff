/*
 * Binds the drive listing, drive health, speed test and hardware advice commands to the
 * drivehealth functions. Listing and health both go through host_drive_system(). The speed test is
 * the only one that requires an absolute path.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "drivehealth/diskutil_info.h"
#include "drivehealth/hardware_recommendations.h"
#include "drivehealth/mounted_drives.h"
#include "drivehealth/speed_test.h"

namespace velmaris::commands {

void register_drive_health_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::list_mounted_drives>([]() -> Result<std::vector<DriveInfo>> {
    return drivehealth::list_mounted_drives(drivehealth::host_drive_system());
  });
  registry.bind<ipc::command::get_drive_health>([](const std::string& path) -> Result<DriveInfo> {
    return drivehealth::read_diskutil_info(path, drivehealth::host_drive_system());
  });
  registry.bind<ipc::command::run_drive_speed_test>([](const std::string& drive_path) -> Result<SpeedTestResult> {
    if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
    return drivehealth::run_speed_test(drive_path);
  });
  // Advice is worked out from the values passed in, and no drive system or file system is handed
  // to it here.
  registry.bind<ipc::command::get_hardware_recommendations>(
      [](const std::string& protocol, const std::string& disk_type, std::uint64_t total_bytes, double used_percentage,
         const std::string& drive_name) -> Result<HardwareAdvice> {
        return drivehealth::recommend_hardware(protocol, disk_type, total_bytes, used_percentage, drive_name);
      });
}

}  // namespace velmaris::commands
