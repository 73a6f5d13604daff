/*
 * Binds the two insurance commands: one builds an InsuranceReport from a stored scan with a fresh
 * clock, the other takes a report back from the caller and exports it as HTML using a clock and
 * the real file system.
 */
#include "commands/all_commands.h"
#include "core/fs/posix_file_system.h"
#include "profiles/insurance_export.h"
#include "profiles/insurance_report.h"

namespace velmaris::commands {

void register_insurance_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::generate_insurance_report>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<InsuranceReport> {
        return profiles::generate_insurance_report(scan_id, drive_name, SystemClock());
      });
  registry.bind<ipc::command::export_insurance_html>([](const InsuranceReport& report) -> Result<std::string> {
    return profiles::export_insurance_html(report, SystemClock(), fs::PosixFileSystem::instance());
  });
}

}  // namespace velmaris::commands
