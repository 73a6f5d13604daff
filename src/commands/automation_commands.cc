/*
 * Binds the backup schedule, scheduled scan and watch folder commands to the automation functions.
 * Each call is passed the process-wide POSIX file system and the store path for its list, and that
 * path is computed again on every call.
 */
#include <string>
#include <vector>

#include "automation/backup_schedules.h"
#include "automation/scheduled_scans.h"
#include "automation/watch_folders.h"
#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"

namespace velmaris::commands {
namespace {

// This is the one accessor for the shared POSIX instance, and every binding in this file uses it.
fs::FileSystem& real_file_system() { return fs::PosixFileSystem::instance(); }

}  // namespace

void register_automation_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::get_backup_schedules>(
      []() { return automation::load_backup_schedules(real_file_system(), automation::backup_schedules_path()); });
  registry.bind<ipc::command::save_backup_schedule>([](const BackupSchedule& schedule) {
    return automation::save_backup_schedule(real_file_system(), automation::backup_schedules_path(), schedule);
  });
  registry.bind<ipc::command::remove_backup_schedule>([](const std::string& id) {
    return automation::remove_backup_schedule(real_file_system(), automation::backup_schedules_path(), id);
  });

  registry.bind<ipc::command::add_scheduled_scan>([](const ScheduledScan& scan) {
    return automation::add_scheduled_scan(real_file_system(), automation::scheduled_scans_path(), scan);
  });
  registry.bind<ipc::command::get_scheduled_scans>(
      []() { return automation::load_scheduled_scans(real_file_system(), automation::scheduled_scans_path()); });
  registry.bind<ipc::command::remove_scheduled_scan>([](const std::string& id) {
    return automation::remove_scheduled_scan(real_file_system(), automation::scheduled_scans_path(), id);
  });

  registry.bind<ipc::command::add_watch_folder>([](const std::string& path, const std::string& label) {
    // A SystemClock is made for each call; add_watch_folder reads it once to set created_at.
    const SystemClock clock;
    return automation::add_watch_folder(real_file_system(), automation::watch_folders_path(), clock, path, label);
  });
  registry.bind<ipc::command::get_watch_folders>(
      []() { return automation::load_watch_folders(real_file_system(), automation::watch_folders_path()); });
  // Neither the path nor the id goes through require_absolute here: the registered path is only
  // stat'ed and listed by a check.
  registry.bind<ipc::command::check_watch_folder>([](const std::string& folder_id) {
    const SystemClock clock;
    return automation::check_watch_folder(real_file_system(), automation::watch_folders_path(), clock, folder_id);
  });
}

}  // namespace velmaris::commands
