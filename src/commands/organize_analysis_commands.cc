/*
 * Binds the organization-analysis commands: analysis of a stored scan, a folder breakdown for one
 * media type, and export of an analysis as a report. The export takes an OrganizeAnalysis, the
 * same type analyze_drive_organization returns, and hands back the ReportPath that
 * export_organize_report produces.
 */
#include <string>
#include <vector>

#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "organize/analysis/organization_analysis.h"
#include "organize/analysis/organize_report.h"
#include "organize/analysis/type_folder_breakdown.h"

namespace velmaris::commands {

void register_organize_analysis_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::analyze_drive_organization>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<OrganizeAnalysis> {
        return organize::analyze_organization(fs::PosixFileSystem::instance(), scan_id, drive_name);
      });
  registry.bind<ipc::command::get_type_folder_breakdown>(
      [](const std::string& scan_id, const std::string& drive_name,
         const std::string& media_type) -> Result<std::vector<TypeFolderEntry>> {
        // Of the three commands, only the breakdown is given no file system.
        return organize::get_type_folder_breakdown(scan_id, drive_name, media_type);
      });
  registry.bind<ipc::command::export_organize_report>([](const OrganizeAnalysis& analysis) -> Result<ReportPath> {
    return organize::export_organize_report(analysis, SystemClock(), fs::PosixFileSystem::instance());
  });
}

}  // namespace velmaris::commands
