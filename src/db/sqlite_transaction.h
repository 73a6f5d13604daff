#pragma once

// A transaction on one connection that rolls back unless committed.
//
//   auto transaction = Transaction::begin(db);
//   if (!transaction) return Err("Transaction error: {}", transaction.error());
//   ... statements ...
//   if (auto committed = transaction->commit(); !committed) return ...;
//
// Every path that leaves the scope without a successful commit (an early
// return, an exception, a failed commit) rolls the transaction back.

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::db {

class Transaction {
 public:
  // "BEGIN DEFERRED". Fails with the engine's text, for instance when a
  // transaction is already open on the connection.
  [[nodiscard]] static Result<Transaction> begin(Connection& db);

  // "BEGIN IMMEDIATE": takes the database's write lock at once (waiting up to
  // the busy timeout), so that what the transaction reads cannot change
  // under it before it writes. Fails like begin, or with "database is locked"
  // when the lock stays taken.
  [[nodiscard]] static Result<Transaction> begin_immediate(Connection& db);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // "COMMIT". On failure the transaction is rolled back before the engine's
  // text is returned, so nothing of it stays.
  [[nodiscard]] Status commit();

  // Rolls back now; does nothing after a commit or a rollback.
  void rollback();

 private:
  explicit Transaction(Connection& db) : db_(&db) {}

  Connection* db_;  // null once committed or rolled back
};

}  // namespace velmaris::db
