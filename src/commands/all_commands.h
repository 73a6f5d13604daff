/*
 * Declares the single entry point that fills the command registry, along with one register
 * function per subsystem. Each is defined in its own commands file and called in turn by
 * register_all_commands.
 */
#pragma once

#include "ipc/registry.h"

namespace velmaris::commands {

// Binds every command built so far to its catalogue row.
void register_all_commands(ipc::Registry& registry);

// One per subsystem.
void register_app_commands(ipc::Registry& registry);
void register_automation_commands(ipc::Registry& registry);
void register_comparison_commands(ipc::Registry& registry);
void register_drive_copy_commands(ipc::Registry& registry);
void register_corrupt_commands(ipc::Registry& registry);
void register_drive_health_commands(ipc::Registry& registry);
void register_duplicate_commands(ipc::Registry& registry);
void register_gig_check_commands(ipc::Registry& registry);
void register_insurance_commands(ipc::Registry& registry);
void register_library_commands(ipc::Registry& registry);
void register_organize_analysis_commands(ipc::Registry& registry);
void register_profile_commands(ipc::Registry& registry);
void register_reorganize_commands(ipc::Registry& registry);
void register_profile_exchange_commands(ipc::Registry& registry);
void register_scan_commands(ipc::Registry& registry);
void register_space_commands(ipc::Registry& registry);
void register_virtualdj_commands(ipc::Registry& registry);
void register_sync_commands(ipc::Registry& registry);
void register_gig_commands(ipc::Registry& registry);
void register_fleet_commands(ipc::Registry& registry);
void register_songbook_commands(ipc::Registry& registry);
// Each takes the registry by reference and binds into it. None returns a status, so a register
// function has no way to report a failure to its caller.
void register_wizard_commands(ipc::Registry& registry);

}  // namespace velmaris::commands
