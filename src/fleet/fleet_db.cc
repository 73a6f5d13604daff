/*
 * Opens the fleet database file in a folder and makes sure its two tables and indexes exist, so
 * every caller gets a connection with the schema in place.
 */
#include "fleet/fleet_db.h"

#include <system_error>
#include <utility>

#include "core/data_dir.h"

namespace velmaris::fleet {

const char* const kFleetSchema = R"sql(
CREATE TABLE IF NOT EXISTS contractors (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS drive_assignments (
    id TEXT PRIMARY KEY,
    contractor_id TEXT NOT NULL,
    drive_name TEXT NOT NULL,
    checked_out_at TEXT NOT NULL DEFAULT (datetime('now')),
    checked_in_at TEXT,
    notes TEXT NOT NULL DEFAULT '',
    FOREIGN KEY (contractor_id) REFERENCES contractors(id)
);
CREATE INDEX IF NOT EXISTS idx_assignments_drive ON drive_assignments(drive_name);
CREATE INDEX IF NOT EXISTS idx_assignments_contractor ON drive_assignments(contractor_id);
)sql";

Result<db::Connection> open_fleet_db(const std::filesystem::path& folder) {
  std::error_code ignored;
  // A failure to create the folder is ignored; if the folder is still missing, opening the file
  // fails and that failure is reported instead.
  std::filesystem::create_directories(folder, ignored);
  Result<db::Connection> db = db::Connection::open(folder / "fleet.db");
  if (!db) return Err("Failed to open fleet database: {}", db.error());
  // Every statement uses IF NOT EXISTS, so running the batch on each open leaves an existing
  // database's tables and rows as they are.
  if (Status schema = db->execute_batch(kFleetSchema); !schema) {
    return Err("Failed to initialize fleet schema: {}", schema.error());
  }
  return db;
}

Result<db::Connection> open_fleet_db() { return open_fleet_db(data_dir()); }

}  // namespace velmaris::fleet
