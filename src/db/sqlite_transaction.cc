#include "db/sqlite_transaction.h"

#include <utility>

namespace velmaris::db {

Result<Transaction> Transaction::begin(Connection& db) {
  if (auto begun = db.execute("BEGIN DEFERRED"); !begun) return Err(begun.error());
  return Transaction(db);
}

Result<Transaction> Transaction::begin_immediate(Connection& db) {
  if (auto begun = db.execute("BEGIN IMMEDIATE"); !begun) return Err(begun.error());
  return Transaction(db);
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() { rollback(); }

Status Transaction::commit() {
  if (db_ == nullptr) return Err("transaction is no longer open");
  if (auto committed = db_->execute("COMMIT"); !committed) {
    // A failed COMMIT may leave the transaction open (a busy lock) or may
    // have ended it already; either way nothing of it may stay.
    rollback();
    return Err(committed.error());
  }
  db_ = nullptr;
  return Ok();
}

void Transaction::rollback() {
  Connection* db = std::exchange(db_, nullptr);
  if (db == nullptr || !db->in_transaction()) return;
  // ROLLBACK fails only when no transaction is open, which was just ruled out.
  (void)db->execute("ROLLBACK");
}

}  // namespace velmaris::db
