/*
 * Tests the Connection, Statement and Transaction wrappers over SQLite on a fresh test.db. The
 * database has an untyped table t and a parent/child pair linked by a foreign key. The tests check
 * the settings each connection starts with, and binding that treats input as values. They check
 * getters that accept only their own storage class, and the contracts of step_to_row and run. They
 * also check transactions that roll back on drop or on a failed commit, and immediate transactions
 * that take the write lock at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "db/sqlite_connection.h"
#include "db/sqlite_statement.h"
#include "db/sqlite_transaction.h"
#include "profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class SqliteTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // Column v of t has no declared type, so each value keeps the storage class it was given.
    db_.emplace(open_file(home_ / "test.db"));
    exec(*db_,
         "CREATE TABLE t (v); CREATE TABLE parent (id TEXT PRIMARY KEY);"
         "CREATE TABLE child (parent_id TEXT REFERENCES parent(id));");
  }
  void TearDown() override {
    db_.reset();
    ProfileTest::TearDown();
  }

  std::optional<Connection> db_;
};

// A new connection must have foreign keys on and a busy timeout of 5000 ms, so an orphan child row
// fails at once.
TEST_F(SqliteTest, EveryConnectionEnforcesForeignKeysAndWaitsOnLocks) {
  Result<Statement> keys = db_->prepare("PRAGMA foreign_keys");
  ASSERT_OK(keys);
  ASSERT_OK(keys->step_to_row());
  EXPECT_EQ(*keys->int64(0), 1);

  Result<Statement> timeout = db_->prepare("PRAGMA busy_timeout");
  ASSERT_OK(timeout);
  ASSERT_OK(timeout->step_to_row());
  EXPECT_EQ(*timeout->int64(0), 5000);

  EXPECT_ERR(db_->execute("INSERT INTO child VALUES ('nobody')"), "FOREIGN KEY constraint failed");
}

TEST_F(SqliteTest, OpenFailsWithTheEngineText) {
  Result<Connection> missing_folder = Connection::open(home_ / "no-such-folder" / "x.db");
  EXPECT_ERR(missing_folder, "unable to open database file");
}

TEST_F(SqliteTest, BoundTextIsStoredAsGivenNeverReadAsSql) {
  const std::string hostile = "x'); DROP TABLE t; --";
  Result<Statement> insert = db_->prepare("INSERT INTO t VALUES (?1)");
  ASSERT_OK(insert);
  ASSERT_OK(insert->bind_text(1, hostile));
  ASSERT_OK(insert->run());
  // The statement is reset before the empty text is bound, so it can run a second time.
  insert->reset();
  ASSERT_OK(insert->bind_text(1, ""));
  ASSERT_OK(insert->run());

  Result<Statement> select = db_->prepare("SELECT v, typeof(v) FROM t ORDER BY rowid");
  ASSERT_OK(select);
  ASSERT_OK(select->step_to_row());
  EXPECT_EQ(*select->text(0), hostile);
  ASSERT_OK(select->step_to_row());
  EXPECT_EQ(*select->text(0), "");  // the empty text, not NULL
  EXPECT_EQ(*select->text(1), "text");
}

// INT64_MAX still binds; 2^63, 9223372036854775808, is one past it and is refused. Binding
// parameter 2 fails because the statement has only ?1.
TEST_F(SqliteTest, BindingAnUnsignedAboveTheSignedRangeFails) {
  Result<Statement> insert = db_->prepare("INSERT INTO t VALUES (?1)");
  ASSERT_OK(insert);
  ASSERT_OK(insert->bind_uint64(1, std::numeric_limits<std::int64_t>::max()));
  EXPECT_ERR(insert->bind_uint64(1, std::uint64_t{1} << 63), "Integer 9223372036854775808 is too large to store");
  EXPECT_FALSE(insert->bind_text(2, "no such parameter").has_value());
}

// Each getter accepts exactly its storage class.
TEST_F(SqliteTest, TypedGettersAreStrict) {
  // One row per SQL value, with what each of the four getters must return for it.
  struct Case {
    const char* value_sql;
    const char* text;           // expected text(), or the error
    const char* optional_text;  // expected optional_text() ("<none>" for absent), or the error
    const char* int64;
    const char* uint64;
  };
  // Text is never converted to a number and integers are never converted to text. -1 reads as
  // int64, but uint64 refuses it as out of range.
  const Case cases[] = {
      {"NULL", "Invalid column type Null at index: 0, name: v", "<none>",
       "Invalid column type Null at index: 0, name: v", "Invalid column type Null at index: 0, name: v"},
      {"'abc'", "abc", "abc", "Invalid column type Text at index: 0, name: v",
       "Invalid column type Text at index: 0, name: v"},
      {"'12'", "12", "12", "Invalid column type Text at index: 0, name: v",
       "Invalid column type Text at index: 0, name: v"},
      {"12", "Invalid column type Integer at index: 0, name: v", "Invalid column type Integer at index: 0, name: v",
       "12", "12"},
      {"-1", "Invalid column type Integer at index: 0, name: v", "Invalid column type Integer at index: 0, name: v",
       "-1", "Integer -1 is out of range at index 0"},
      {"1.5", "Invalid column type Real at index: 0, name: v", "Invalid column type Real at index: 0, name: v",
       "Invalid column type Real at index: 0, name: v", "Invalid column type Real at index: 0, name: v"},
      {"x'00ff'", "Invalid column type Blob at index: 0, name: v", "Invalid column type Blob at index: 0, name: v",
       "Invalid column type Blob at index: 0, name: v", "Invalid column type Blob at index: 0, name: v"},
      {"CAST(x'41ff' AS TEXT)", "Invalid UTF-8 text at index: 0, name: v", "Invalid UTF-8 text at index: 0, name: v",
       "Invalid column type Text at index: 0, name: v", "Invalid column type Text at index: 0, name: v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value_sql);
    Result<Statement> select = db_->prepare(std::string("SELECT ") + c.value_sql + " AS v");
    ASSERT_OK(select);
    ASSERT_OK(select->step_to_row());
    auto text_of = [](const auto& result) -> std::string {
      if (!result) return result.error();
      using Value = std::decay_t<decltype(*result)>;
      if constexpr (std::is_same_v<Value, std::string>) {
        return *result;
      } else if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
        return result->value_or("<none>");
      } else {
        return std::to_string(*result);
      }
    };
    EXPECT_EQ(text_of(select->text(0)), c.text);
    EXPECT_EQ(text_of(select->optional_text(0)), c.optional_text);
    EXPECT_EQ(text_of(select->int64(0)), c.int64);
    EXPECT_EQ(text_of(select->uint64(0)), c.uint64);
  }
}

// step_to_row requires a row, and the empty table yields none.
TEST_F(SqliteTest, SingleRowQueryWithoutRowsFails) {
  Result<Statement> select = db_->prepare("SELECT v FROM t");
  ASSERT_OK(select);
  EXPECT_ERR(select->step_to_row(), "Query returned no rows");
}

// run is for statements that return no rows, and a SELECT fails it.
TEST_F(SqliteTest, RunRefusesAStatementThatReturnsRows) {
  Result<Statement> select = db_->prepare("SELECT 1");
  ASSERT_OK(select);
  EXPECT_ERR(select->run(), "Execute returned results");
}

TEST_F(SqliteTest, PrepareFailsWithTheEngineText) {
  EXPECT_ERR(db_->prepare("SELECT missing_column FROM t"), "no such column: missing_column");
}

// A transaction dropped without commit leaves neither its row nor an open transaction behind, and
// a second begin while one is open fails.
TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
  {
    Result<Transaction> transaction = Transaction::begin(*db_);
    ASSERT_OK(transaction);
    ASSERT_OK(db_->execute("INSERT INTO t VALUES ('dropped')"));
  }  // left without commit
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ(count_rows(*db_, "SELECT COUNT(*) FROM t"), 0);

  Result<Transaction> transaction = Transaction::begin(*db_);
  ASSERT_OK(transaction);
  EXPECT_ERR(Transaction::begin(*db_), "cannot start a transaction within a transaction");
  ASSERT_OK(db_->execute("INSERT INTO t VALUES ('kept')"));
  ASSERT_OK(transaction->commit());
  EXPECT_EQ(count_rows(*db_, "SELECT COUNT(*) FROM t"), 1);
}

// A deferred begin takes no lock, so the other connection can still begin immediately; both end at
// the close of the block. Once this connection holds an immediate transaction, the other is
// refused with "database is locked" and is left outside any transaction.
TEST_F(SqliteTest, ImmediateTransactionHoldsTheWriteLockFromItsStart) {
  Connection other = open_file(home_ / "test.db");
  // A zero timeout makes the locked begin fail at once instead of waiting the default 5000 ms.
  ASSERT_OK(other.set_busy_timeout(std::chrono::milliseconds(0)));
  {
    Result<Transaction> deferred = Transaction::begin(*db_);
    ASSERT_OK(deferred);
    Result<Transaction> beside = Transaction::begin_immediate(other);  // a deferred one takes no lock yet
    ASSERT_OK(beside);
  }
  Result<Transaction> holder = Transaction::begin_immediate(*db_);
  ASSERT_OK(holder);
  EXPECT_ERR(Transaction::begin_immediate(other), "database is locked");
  EXPECT_FALSE(other.in_transaction());
  ASSERT_OK(holder->commit());
  Result<Transaction> after = Transaction::begin_immediate(other);
  EXPECT_OK(after);
}

// With foreign keys deferred, the orphan child insert succeeds and the check happens at commit.
// The failed commit must roll back both rows and close the transaction.
TEST_F(SqliteTest, FailedCommitRollsBack) {
  Result<Transaction> transaction = Transaction::begin(*db_);
  ASSERT_OK(transaction);
  ASSERT_OK(db_->execute("PRAGMA defer_foreign_keys = ON"));
  ASSERT_OK(db_->execute("INSERT INTO t VALUES ('with an orphan')"));
  ASSERT_OK(db_->execute("INSERT INTO child VALUES ('nobody')"));  // checked at commit
  EXPECT_ERR(transaction->commit(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ(count_rows(*db_, "SELECT COUNT(*) FROM t"), 0);
  EXPECT_EQ(count_rows(*db_, "SELECT COUNT(*) FROM child"), 0);
}

}  // namespace
}  // namespace velmaris::db
