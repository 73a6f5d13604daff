/*
 * Adds and removes contractor rows of the fleet database. Adding inserts one row under a fresh
 * UUID. Removing runs inside an immediate transaction: it counts the open assignments first, and
 * only when there are none does it delete the contractor's closed assignments and then the
 * contractor before the commit. The two file-local helpers each prepare one statement, bind the id
 * as ?1 and run it.
 */
#include "fleet/contractors.h"

#include <utility>

#include "core/text/white_space.h"
#include "core/time_format.h"
#include "core/uuid.h"
#include "db/sqlite_statement.h"
#include "db/sqlite_transaction.h"

namespace velmaris::fleet {
namespace {

// Binds `contractor_id` as ?1 and runs a statement without rows.
Status run_for_contractor(db::Connection& db, std::string_view sql, const std::string& contractor_id) {
  Result<db::Statement> statement = db.prepare(sql);
  if (!statement) return Err(std::move(statement.error()));
  if (Status bound = statement->bind_text(1, contractor_id); !bound) return bound;
  return statement->run();
}

// Counts every open row with this contractor_id, with no join. COUNT(*) always yields one row, so
// step_to_row fails only on an engine error, and an unknown id counts 0.
Result<std::int64_t> count_open_assignments(db::Connection& db, const std::string& contractor_id) {
  Result<db::Statement> count =
      db.prepare("SELECT COUNT(*) FROM drive_assignments WHERE contractor_id = ?1 AND checked_in_at IS NULL");
  if (!count) return Err(std::move(count.error()));
  if (Status bound = count->bind_text(1, contractor_id); !bound) return Err(std::move(bound.error()));
  if (Status row = count->step_to_row(); !row) return Err(std::move(row.error()));
  return count->int64(0);
}

}  // namespace

Result<Contractor> fleet_add_contractor(db::Connection& db, std::string_view name, const Clock& clock) {
  Contractor contractor{new_uuid_v4(), std::string(text::trim_white_space(name)), {}};
  Result<db::Statement> insert = db.prepare("INSERT INTO contractors (id, name) VALUES (?1, ?2)");
  if (!insert) return Err("Failed to add contractor: {}", insert.error());
  Status inserted = insert->bind_text(1, contractor.id);
  if (inserted) inserted = insert->bind_text(2, contractor.name);
  if (inserted) inserted = insert->run();
  if (!inserted) return Err("Failed to add contractor: {}", inserted.error());
  // created_at is not read back from the row: the reply carries the clock's local time, formatted
  // here only after the insert has succeeded.
  contractor.created_at = format_local_date_time(clock.now());
  return contractor;
}

Status fleet_remove_contractor(db::Connection& db, const std::string& contractor_id) {
  // Counting, then deleting, under the write lock: no check-out to this
  // contractor can slip in between.
  Result<db::Transaction> transaction = db::Transaction::begin_immediate(db);
  if (!transaction) return Err("Failed to remove contractor: {}", transaction.error());
  Result<std::int64_t> open = count_open_assignments(db, contractor_id);
  if (!open) return Err("Query error: {}", open.error());
  // Every return before the commit leaves the transaction uncommitted, so nothing is deleted. An
  // unknown id counts 0 and reaches the deletes, which then match no rows.
  if (*open > 0) return Err("Cannot remove contractor with active drive assignments. Check in all drives first.");
  // The closed assignments go first: the foreign key refuses to leave them
  // without their contractor, and no listing could show them anyway.
  Status removed = run_for_contractor(db, "DELETE FROM drive_assignments WHERE contractor_id = ?1", contractor_id);
  if (removed) removed = run_for_contractor(db, "DELETE FROM contractors WHERE id = ?1", contractor_id);
  if (removed) removed = transaction->commit();
  if (!removed) return Err("Failed to remove contractor: {}", removed.error());
  return Ok();
}

}  // namespace velmaris::fleet
