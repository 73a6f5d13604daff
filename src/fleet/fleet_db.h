#pragma once

// The fleet database `fleet.db` in the data folder: the contractors and the
// drive assignments of the contractor fleet.
//
// Stored format (no version table, no migration; UTC times as SQLite's
// datetime('now') writes them, "YYYY-MM-DD HH:MM:SS"):
//
//   contractors(id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE,
//               created_at TEXT NOT NULL DEFAULT (datetime('now')))
//   drive_assignments(id TEXT PRIMARY KEY,
//               contractor_id TEXT NOT NULL -> contractors(id),
//               drive_name TEXT NOT NULL,
//               checked_out_at TEXT NOT NULL DEFAULT (datetime('now')),
//               checked_in_at TEXT,            -- NULL while the drive is out
//               notes TEXT NOT NULL DEFAULT '')
//   indexes idx_assignments_drive(drive_name),
//           idx_assignments_contractor(contractor_id)
//
// The full text is kFleetSchema. A drive name holds at most one open
// assignment (fleet_checkout_drive keeps it so).

#include <filesystem>

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::fleet {

// The schema batch, run on every open; every statement is "IF NOT EXISTS".
extern const char* const kFleetSchema;

// Opens `fleet.db` in `folder` with the settings of every connection
// (db::Connection::open), creating the folder and its parents first (mode
// 0777 before the umask; a failure there is ignored, the open reports it),
// and runs kFleetSchema. Fails with:
//   "Failed to open fleet database: {}"     ({} the engine's text)
//   "Failed to initialize fleet schema: {}" (also for a file that is not SQLite)
[[nodiscard]] Result<db::Connection> open_fleet_db(const std::filesystem::path& folder);
// The same in the data folder.
[[nodiscard]] Result<db::Connection> open_fleet_db();

}  // namespace velmaris::fleet
