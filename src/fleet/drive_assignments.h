#pragma once

// Checking drives out to contractors and in again, and a drive's history,
// in the fleet database (fleet_db.h). Drive names are free text, compared
// exactly and never trimmed; the fleet does not look for a drive's profile.
//
// Assignments are read with one query (the assignment's columns joined to
// its contractor's name), so an assignment whose contractor is gone is in no
// listing. Check-outs of the same second are ordered newest row first.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/sqlite_connection.h"
#include "db/sqlite_statement.h"
#include "fleet/fleet_records.h"

namespace velmaris::fleet {

// The assignment query's text up to its ending, and its row reader: a NULL
// checked_in_at reads as null, every other column as text.
inline constexpr std::string_view kAssignmentQuery =
    "SELECT da.id, da.contractor_id, c.name, da.drive_name, da.checked_out_at, da.checked_in_at, da.notes "
    "FROM drive_assignments da JOIN contractors c ON c.id = da.contractor_id ";
[[nodiscard]] Result<DriveAssignment> read_assignment(const db::Statement& row);

// Opens an assignment of `drive_name` to the contractor, with `notes` trimmed
// of leading and trailing Unicode white space, stamped by the database.
// Everything happens in one immediate transaction, so of two concurrent
// check-outs of one drive only one succeeds. Fails with, nothing stored, in
// the order of the tests:
//   "Failed to checkout drive: {}"  the transaction cannot begin (or commit)
//   "Query error: {}"               the drive's open assignment cannot be looked for
//   "Drive '{}' is already checked out. Check it in first."
//   "Contractor not found"          no such contractor, or the lookup fails
//   "Failed to checkout drive: {}"  the insert fails
//   "Query error: {}"               the stored time cannot be read back
[[nodiscard]] Result<DriveAssignment> fleet_checkout_drive(db::Connection& db, const std::string& contractor_id,
                                                           const std::string& drive_name, std::string_view notes);

// Stamps checked_in_at on the assignment when it is still open (a closed one
// keeps its first time) and returns it. Fails with:
//   "Failed to check in drive: {}"
//   "Assignment not found: {}"  ("Query returned no rows" for an unknown id)
[[nodiscard]] Result<DriveAssignment> fleet_checkin_drive(db::Connection& db, const std::string& assignment_id);

// Every assignment of `drive_name`, newest check-out first; empty for a drive
// never checked out. Fails with "Query error: {}" (the query cannot be
// prepared) or "Row error: {}" (a row cannot be read).
[[nodiscard]] Result<std::vector<DriveAssignment>> fleet_get_drive_history(db::Connection& db,
                                                                           const std::string& drive_name);

}  // namespace velmaris::fleet
