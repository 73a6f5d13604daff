/*
 * Binds the profile and scan commands straight to db functions; no file system, clock or path is
 * given here, and each handler returns the db function's Result unchanged. Three of them take a
 * scan id with a drive name, and the pair together selects one stored scan.
 */
#include <string>
#include <vector>

#include "commands/all_commands.h"
#include "db/content_tag_counts.h"
#include "db/profile_listing.h"
#include "db/scan_profile.h"
#include "db/scan_queries.h"

namespace velmaris::commands {

void register_profile_commands(ipc::Registry& registry) {
  // list_profiles is bound to the summary listing, list_profile_summaries, not to load_profile.
  registry.bind<ipc::command::list_profiles>(
      []() -> Result<std::vector<ScanProfile>> { return db::list_profile_summaries(); });
  registry.bind<ipc::command::get_db_stats>([]() -> Result<std::vector<DbStatsEntry>> { return db::get_db_stats(); });
  registry.bind<ipc::command::list_scans>(
      [](const std::string& drive_name) -> Result<std::vector<ScanListEntry>> { return db::list_scans(drive_name); });
  registry.bind<ipc::command::load_profile>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<ScanProfile> {
        return db::load_profile(scan_id, drive_name);
      });
  registry.bind<ipc::command::delete_scan>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<std::string> {
        return db::delete_scan(scan_id, drive_name);
      });
  registry.bind<ipc::command::get_content_tag_counts>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<ContentTagCounts> {
        return db::get_content_tag_counts(scan_id, drive_name);
      });
}

}  // namespace velmaris::commands
