/*
 * Binds the two-drive comparison, multi-drive comparison, changelog and report export commands to
 * their db functions. The first three pass their arguments straight through. The export alone is
 * also handed a fresh SystemClock and the POSIX file system.
 */
#include <string>
#include <vector>

#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "db/comparison_report.h"
#include "db/drive_comparison.h"
#include "db/multi_drive_comparison.h"
#include "db/scan_changelog.h"

namespace velmaris::commands {

void register_comparison_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::compare_drives>(
      [](const std::string& master_scan_id, const std::string& master_drive_name, const std::string& compare_scan_id,
         const std::string& compare_drive_name) -> Result<ComparisonResult> {
        return db::compare_drives(master_scan_id, master_drive_name, compare_scan_id, compare_drive_name);
      });
  registry.bind<ipc::command::compare_multi_drives>(
      [](const std::vector<DriveInput>& drives) -> Result<MultiDriveComparison> {
        return db::compare_multi_drives(drives);
      });
  registry.bind<ipc::command::generate_changelog>(
      [](const std::string& current_scan_id, const std::string& previous_scan_id,
         const std::string& drive_name) -> Result<Changelog> {
        return db::generate_changelog(current_scan_id, previous_scan_id, drive_name);
      });
  // No path comes from the caller, so no absolute-path check applies; where the report goes is
  // decided inside export_comparison_report.
  registry.bind<ipc::command::export_comparison_report>([](const ComparisonResult& result) -> Result<ReportPath> {
    return db::export_comparison_report(result, SystemClock(), fs::PosixFileSystem::instance());
  });
}

}  // namespace velmaris::commands
