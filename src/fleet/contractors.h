#pragma once

// The contractor DJs of the fleet database (fleet_db.h).
//
// Each function works on a connection of open_fleet_db that belongs to the
// calling command; none keeps anything between calls.

#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/result.h"
#include "db/sqlite_connection.h"
#include "fleet/fleet_records.h"

namespace velmaris::fleet {

// Stores a contractor under a new version-4 UUID with `name` trimmed of
// leading and trailing Unicode white space (an empty name is not refused);
// the database stamps created_at in UTC. The reply carries the local time of
// `clock` instead ("YYYY-MM-DD HH:MM:SS", the zone TZ names now).
// Fails with "Failed to add contractor: {}" and the engine's text, for a
// name already stored (after trimming) the UNIQUE constraint's.
[[nodiscard]] Result<Contractor> fleet_add_contractor(db::Connection& db, std::string_view name, const Clock& clock);

// Removes the contractor and its closed assignments, in one immediate
// transaction, unless it holds an open assignment. An id that names no
// contractor succeeds and changes nothing. Fails with, nothing removed:
//   "Query error: {}"  the open assignments cannot be counted
//   "Cannot remove contractor with active drive assignments. Check in all drives first."
//   "Failed to remove contractor: {}"  the transaction, a delete or the commit fails
[[nodiscard]] Status fleet_remove_contractor(db::Connection& db, const std::string& contractor_id);

}  // namespace velmaris::fleet
