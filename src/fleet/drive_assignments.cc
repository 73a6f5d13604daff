/*
 * Records drive check-outs and check-ins as rows of drive_assignments and reads them back joined
 * to the contractor's name. A check-out runs its steps in one immediate transaction: it tests for
 * an open assignment of the drive, looks up the contractor's name, inserts the row, reads back the
 * time the database stamped, and commits. A check-in updates the row outside any transaction and
 * then reads it with kAssignmentQuery. The history reads every matching row with the same query,
 * and read_assignment turns each row into a DriveAssignment by column position.
 */
#include "fleet/drive_assignments.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "core/text/white_space.h"
#include "core/uuid.h"
#include "db/sqlite_transaction.h"

namespace velmaris::fleet {
namespace {

// Whether `drive_name` has an open assignment.
Result<bool> is_checked_out(db::Connection& db, const std::string& drive_name) {
  // Because of the join to contractors, an open assignment counts only while its contractor row
  // exists. Only whether a row comes back matters, so the result of step is returned as the
  // answer.
  Result<db::Statement> query = db.prepare(
      "SELECT da.id FROM drive_assignments da JOIN contractors c ON c.id = da.contractor_id "
      "WHERE da.drive_name = ?1 AND da.checked_in_at IS NULL");
  if (!query) return Err(std::move(query.error()));
  if (Status bound = query->bind_text(1, drive_name); !bound) return Err(std::move(bound.error()));
  return query->step();
}

// The contractor's name; none when it is not there or cannot be read.
std::optional<std::string> contractor_name(db::Connection& db, const std::string& contractor_id) {
  Result<db::Statement> query = db.prepare("SELECT name FROM contractors WHERE id = ?1");
  // A failed prepare, bind or step all read as no contractor, which the caller reports as
  // "Contractor not found".
  if (!query || !query->bind_text(1, contractor_id) || !query->step_to_row()) return std::nullopt;
  Result<std::string> name = query->text(0);
  if (!name) return std::nullopt;
  return std::move(*name);
}

Status insert_assignment(db::Connection& db, const DriveAssignment& assignment) {
  Result<db::Statement> insert =
      db.prepare("INSERT INTO drive_assignments (id, contractor_id, drive_name, notes) VALUES (?1, ?2, ?3, ?4)");
  if (!insert) return Err(std::move(insert.error()));
  Status done = insert->bind_text(1, assignment.id);
  if (done) done = insert->bind_text(2, assignment.contractor_id);
  if (done) done = insert->bind_text(3, assignment.drive_name);
  // The binds stop at the first failure. checked_out_at is left out of the insert, so the column's
  // datetime('now') default stamps it in UTC.
  if (done) done = insert->bind_text(4, assignment.notes);
  if (done) done = insert->run();
  return done;
}

Result<std::string> checked_out_at(db::Connection& db, const std::string& assignment_id) {
  Result<db::Statement> query = db.prepare("SELECT checked_out_at FROM drive_assignments WHERE id = ?1");
  if (!query) return Err(std::move(query.error()));
  if (Status bound = query->bind_text(1, assignment_id); !bound) return Err(std::move(bound.error()));
  if (Status row = query->step_to_row(); !row) return Err(std::move(row.error()));
  // Reads the stamp inside the same transaction, so the row just inserted is seen before it is
  // committed.
  return query->text(0);
}

}  // namespace

Result<DriveAssignment> read_assignment(const db::Statement& row) {
  DriveAssignment assignment;
  // Columns are read by position, in the order kAssignmentQuery selects them: id, contractor_id,
  // c.name, drive_name, checked_out_at, checked_in_at, notes. Reordering the query means
  // reordering these reads.
  Status read = db::read_into(row, 0, assignment.id);
  if (read) read = db::read_into(row, 1, assignment.contractor_id);
  if (read) read = db::read_into(row, 2, assignment.contractor_name);
  if (read) read = db::read_into(row, 3, assignment.drive_name);
  if (read) read = db::read_into(row, 4, assignment.checked_out_at);
  if (read) read = db::read_into(row, 5, assignment.checked_in_at);
  if (read) read = db::read_into(row, 6, assignment.notes);
  if (!read) return Err(std::move(read.error()));
  return assignment;
}

Result<DriveAssignment> fleet_checkout_drive(db::Connection& db, const std::string& contractor_id,
                                             const std::string& drive_name, std::string_view notes) {
  // The test for an open assignment and the insert share the write lock, so
  // a concurrent check-out of the same drive waits and then sees this one.
  Result<db::Transaction> transaction = db::Transaction::begin_immediate(db);
  if (!transaction) return Err("Failed to checkout drive: {}", transaction.error());

  Result<bool> out = is_checked_out(db, drive_name);
  if (!out) return Err("Query error: {}", out.error());
  if (*out) return Err("Drive '{}' is already checked out. Check it in first.", drive_name);

  std::optional<std::string> name = contractor_name(db, contractor_id);
  if (!name) return Err("Contractor not found");

  // checked_out_at stays empty until the database's stamp is read back below. The notes are
  // trimmed, while the drive name is stored exactly as given.
  DriveAssignment assignment{.id = new_uuid_v4(),
                             .contractor_id = contractor_id,
                             .contractor_name = std::move(*name),
                             .drive_name = drive_name,
                             .checked_out_at = {},
                             .checked_in_at = std::nullopt,
                             .notes = std::string(text::trim_white_space(notes))};
  if (Status inserted = insert_assignment(db, assignment); !inserted) {
    return Err("Failed to checkout drive: {}", inserted.error());
  }
  Result<std::string> stamped = checked_out_at(db, assignment.id);
  if (!stamped) return Err("Query error: {}", stamped.error());  // the transaction rolls the insert back
  assignment.checked_out_at = std::move(*stamped);
  if (Status committed = transaction->commit(); !committed) {
    return Err("Failed to checkout drive: {}", committed.error());
  }
  return assignment;
}

Result<DriveAssignment> fleet_checkin_drive(db::Connection& db, const std::string& assignment_id) {
  // Zero rows changed is not a failure here: an unknown id or an already closed assignment passes,
  // and the read below decides. A closed assignment keeps its first check-in time.
  Result<db::Statement> update = db.prepare(
      "UPDATE drive_assignments SET checked_in_at = datetime('now') WHERE id = ?1 AND checked_in_at IS NULL");
  if (!update) return Err("Failed to check in drive: {}", update.error());
  Status stamped = update->bind_text(1, assignment_id);
  if (stamped) stamped = update->run();
  if (!stamped) return Err("Failed to check in drive: {}", stamped.error());

  // kAssignmentQuery ends in a space, so appending "WHERE ..." forms valid SQL.
  Result<db::Statement> query = db.prepare(fmt::format("{}WHERE da.id = ?1", kAssignmentQuery));
  if (!query) return Err("Assignment not found: {}", query.error());
  Status found = query->bind_text(1, assignment_id);
  if (found) found = query->step_to_row();
  if (!found) return Err("Assignment not found: {}", found.error());
  Result<DriveAssignment> assignment = read_assignment(*query);
  if (!assignment) return Err("Assignment not found: {}", assignment.error());
  return assignment;
}

Result<std::vector<DriveAssignment>> fleet_get_drive_history(db::Connection& db, const std::string& drive_name) {
  Result<db::Statement> query = db.prepare(
      fmt::format("{}WHERE da.drive_name = ?1 ORDER BY da.checked_out_at DESC, da.rowid DESC", kAssignmentQuery));
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, drive_name); !bound) return Err("Query error: {}", bound.error());
  Result<std::vector<DriveAssignment>> history = db::read_rows(*query, read_assignment);
  if (!history) return Err("Row error: {}", history.error());
  return history;
}

}  // namespace velmaris::fleet
