/*
 * Binds the schedule and gig-log commands to scheduler functions that work on two files on the
 * real disk: drive schedules at schedule_path() and logged gigs at gig_history_path(). Each
 * handler resolves its path again on every call and hands it, with the POSIX file system
 * singleton, to the scheduler, so nothing is cached here.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "scheduler/gig_calendar.h"
#include "scheduler/gig_log.h"

namespace velmaris::commands {
namespace {

// The process-wide POSIX file system; every handler in this file uses it, so all of them act on
// disk.
fs::FileSystem& real_file_system() { return fs::PosixFileSystem::instance(); }

}  // namespace

void register_gig_commands(ipc::Registry& registry) {
  // Adding returns the list of ScheduleConflict values that add_schedule reports for the new
  // entry, not only a status.
  registry.bind<ipc::command::add_schedule>([](const DriveSchedule& entry) -> Result<std::vector<ScheduleConflict>> {
    return scheduler::add_schedule(real_file_system(), scheduler::schedule_path(), entry);
  });
  registry.bind<ipc::command::get_schedules>([]() -> Result<std::vector<DriveSchedule>> {
    return scheduler::load_schedules(real_file_system(), scheduler::schedule_path());
  });
  registry.bind<ipc::command::remove_schedule>([](const std::string& id) -> Result<std::string> {
    return scheduler::remove_schedule(real_file_system(), scheduler::schedule_path(), id);
  });
  // get_upcoming_gigs gets both the day count and a SystemClock built for this call.
  registry.bind<ipc::command::get_upcoming_gigs>([](std::uint32_t days) -> Result<std::vector<DriveSchedule>> {
    const SystemClock clock;
    return scheduler::get_upcoming_gigs(real_file_system(), scheduler::schedule_path(), clock, days);
  });

  registry.bind<ipc::command::log_gig>([](const GigEntry& entry) -> Result<std::string> {
    return scheduler::log_gig(real_file_system(), scheduler::gig_history_path(), entry);
  });
  registry.bind<ipc::command::get_gig_history>([]() -> Result<std::vector<GigEntry>> {
    return scheduler::load_gig_history(real_file_system(), scheduler::gig_history_path());
  });
  registry.bind<ipc::command::get_drive_gig_stats>([](const std::string& drive_name) -> Result<GigStats> {
    return scheduler::get_drive_gig_stats(real_file_system(), scheduler::gig_history_path(), drive_name);
  });
}

}  // namespace velmaris::commands
