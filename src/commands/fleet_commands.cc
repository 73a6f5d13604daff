/*
 * Binds the six fleet commands to the IPC registry. Each handler opens its own fleet database
 * connection through with_fleet_db, passes it with the command's arguments to the matching fleet
 * function, and returns that function's result. The connection lasts for one call only, so no two
 * commands share one.
 */
#include <string>
#include <utility>
#include <vector>

#include "commands/all_commands.h"
#include "core/clock.h"
#include "db/profile_db.h"
#include "fleet/contractors.h"
#include "fleet/drive_assignments.h"
#include "fleet/fleet_db.h"
#include "fleet/fleet_overview.h"

namespace velmaris::commands {
namespace {

// Runs `work` on a fresh connection to the fleet database, which lives only
// as long as the command.
template <class Work>
auto with_fleet_db(Work&& work) -> decltype(work(std::declval<db::Connection&>())) {
  Result<db::Connection> db = fleet::open_fleet_db();
  // A failed open becomes the command's error before `work` runs; the return type is deduced from
  // `work`, so it must be a Result type that an Err converts into.
  if (!db) return Err(std::move(db.error()));
  return std::forward<Work>(work)(*db);
}

}  // namespace

void register_fleet_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::fleet_add_contractor>([](const std::string& name) {
    return with_fleet_db([&](db::Connection& db) -> Result<Contractor> {
      // A fresh SystemClock is built per call and handed to fleet_add_contractor; of these six
      // commands, only this one takes a clock.
      const SystemClock clock;
      return fleet::fleet_add_contractor(db, name, clock);
    });
  });
  registry.bind<ipc::command::fleet_remove_contractor>([](const std::string& contractor_id) {
    return with_fleet_db([&](db::Connection& db) { return fleet::fleet_remove_contractor(db, contractor_id); });
  });
  registry.bind<ipc::command::fleet_checkout_drive>(
      [](const std::string& contractor_id, const std::string& drive_name, const std::string& notes) {
        return with_fleet_db(
            [&](db::Connection& db) { return fleet::fleet_checkout_drive(db, contractor_id, drive_name, notes); });
      });
  registry.bind<ipc::command::fleet_checkin_drive>([](const std::string& assignment_id) {
    return with_fleet_db([&](db::Connection& db) { return fleet::fleet_checkin_drive(db, assignment_id); });
  });
  registry.bind<ipc::command::fleet_get_overview>([]() {
    // Besides the connection, the overview gets the profiles folder; the lambda captures nothing
    // because the command has no arguments.
    return with_fleet_db([](db::Connection& db) { return fleet::fleet_get_overview(db, db::profiles_dir()); });
  });
  registry.bind<ipc::command::fleet_get_drive_history>([](const std::string& drive_name) {
    return with_fleet_db([&](db::Connection& db) { return fleet::fleet_get_drive_history(db, drive_name); });
  });
}

}  // namespace velmaris::commands
