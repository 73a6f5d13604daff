/*
 * Fills one registry by calling every subsystem's register function in a fixed order, and each of
 * those binds its own commands to their catalogue rows.
 */
#include "commands/all_commands.h"

namespace velmaris::commands {

void register_all_commands(ipc::Registry& registry) {
  register_app_commands(registry);
  register_automation_commands(registry);
  register_comparison_commands(registry);
  register_drive_copy_commands(registry);
  register_corrupt_commands(registry);
  register_drive_health_commands(registry);
  register_duplicate_commands(registry);
  register_gig_check_commands(registry);
  register_insurance_commands(registry);
  register_library_commands(registry);
  register_organize_analysis_commands(registry);
  register_profile_commands(registry);
  register_profile_exchange_commands(registry);
  register_reorganize_commands(registry);
  register_scan_commands(registry);
  register_space_commands(registry);
  register_virtualdj_commands(registry);
  register_sync_commands(registry);
  register_gig_commands(registry);
  register_fleet_commands(registry);
  register_songbook_commands(registry);
  // A new subsystem needs both a declaration in all_commands.h and a call here before its commands
  // are bound.
  register_wizard_commands(registry);
}

}  // namespace velmaris::commands
