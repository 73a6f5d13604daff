#pragma once

// The fleet at a glance: every profiled drive (its newest scan) and every
// drive out without a profile, with its current holder; every contractor; the
// count of open assignments.

#include <filesystem>

#include "core/result.h"
#include "db/sqlite_connection.h"
#include "fleet/fleet_records.h"

namespace velmaris::fleet {

// Reads, in this order, the contractors (by name, byte order), the newest
// scan of every profile database in `profiles_folder`
// (db::list_profile_summaries) and the open assignments (newest check-out
// first; a row that cannot be read is skipped). A drive is joined to the open
// assignment of exactly its name; should two be open for one name, the one
// checked out first is shown. A name that is out but has no profile (never
// scanned, or its scans deleted since) is a drive of its own, without scan
// and counts, so that it can still be checked in. Drives are sorted by name
// bytes (stable: newest scan first among equal names). active_assignments
// counts every open assignment read. Fails with:
//   "Query error: {}"  a query cannot be prepared
//   "Row error: {}"    a contractor row cannot be read
//   the profile listing's own texts, unchanged
[[nodiscard]] Result<FleetOverview> fleet_get_overview(db::Connection& db,
                                                       const std::filesystem::path& profiles_folder);

}  // namespace velmaris::fleet
