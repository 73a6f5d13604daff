/*
 * Binds the gig-check commands, which forward a stored scan's id and drive name to the gigs
 * functions and return their results unchanged. No handler keeps state, and check_gig_ready is the
 * only one given a clock, built fresh per call.
 */
#include <string>

#include "commands/all_commands.h"
#include "core/clock.h"
#include "gigs/brand_health.h"
#include "gigs/gig_readiness.h"
#include "gigs/shopping_list.h"
#include "gigs/song_coverage.h"
#include "gigs/song_request.h"

namespace velmaris::commands {

void register_gig_check_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::check_gig_ready>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<GigReadiness> {
        return gigs::check_gig_ready(scan_id, drive_name, SystemClock());
      });
  registry.bind<ipc::command::check_missing_songs>([](const std::string& scan_id, const std::string& drive_name,
                                                      const std::string& list_type) -> Result<SongListCoverage> {
    return gigs::top_n_coverage(scan_id, drive_name, list_type);
  });
  registry.bind<ipc::command::export_shopping_list>(
      [](const std::string& scan_id, const std::string& drive_name,
         const ipc::StringList& gig_types) -> Result<std::vector<ShoppingListItem>> {
        return gigs::export_shopping_list(scan_id, drive_name, gig_types);
      });
  // The artist argument is accepted to match the command's signature but not passed on, so
  // check_request gets the title, drive name and scan id only.
  registry.bind<ipc::command::check_request>(
      [](const std::string& title, const std::string& /*artist*/, const std::string& drive_name,
         const std::string& scan_id) -> Result<bool> { return gigs::check_request(title, drive_name, scan_id); });
  registry.bind<ipc::command::analyze_brand_health>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<BrandHealth> {
        return gigs::analyze_brand_health(scan_id, drive_name);
      });
}

}  // namespace velmaris::commands
