#include "db/sqlite_connection.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace velmaris::db {

namespace {

// The engine counts every allocation for sqlite3_memory_used behind one
// process-wide mutex, which a large insert pays for on every row; nothing
// here reads those counts. The setting is only accepted before the engine
// initialises (the first open does that), so it is made once, before it.
void configure_engine() {
  static const bool configured = [] {
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // refused once initialised: then counting stays on
    return true;
  }();
  (void)configured;
}

}  // namespace

Result<Connection> Connection::open(const std::filesystem::path& path) {
  return open_with(path, SQLITE_OPEN_CREATE);
}

Result<Connection> Connection::open_existing(const std::filesystem::path& path) { return open_with(path, 0); }

Result<Connection> Connection::open_with(const std::filesystem::path& path, int flags) {
  configure_engine();
  const int all_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | flags;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, all_flags, nullptr);
  // The handle exists even when the open failed (unless memory ran out); it
  // owns the error text and must be closed.
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    if (raw == nullptr) return Err(sqlite3_errstr(rc));
    return Err(connection.error_text());
  }
  sqlite3_extended_result_codes(raw, 1);
  if (auto timeout = connection.set_busy_timeout(kBusyTimeout); !timeout) return Err(timeout.error());
  // Turned on through the configuration call rather than a PRAGMA, so that it
  // holds before the first statement and never touches the file.
  int enabled = 0;
  if (sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &enabled) != SQLITE_OK) {
    return Err(connection.error_text());
  }
  if (enabled != 1) return Err("foreign key enforcement is not available");
  return connection;
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  // close_v2 defers the close until the last statement is finalised, so a
  // statement that outlives its connection by mistake cannot use freed memory.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Status Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  const auto milliseconds = timeout.count() > INT_MAX ? INT_MAX : static_cast<int>(timeout.count());
  if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) return Err(error_text());
  return Ok();
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement statement(db_, raw);
  if (rc != SQLITE_OK) return Err(error_text());
  if (raw == nullptr) return Err("empty statement");
  return statement;
}

Status Connection::execute_batch(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return Err(std::move(text));
  }
  return Ok();
}

Status Connection::execute(std::string_view sql) {
  Result<Statement> statement = prepare(sql);
  if (!statement) return Err(statement.error());
  return statement->run();
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::string Connection::error_text() const {
  if (db_ == nullptr) return "database connection is closed";
  return sqlite3_errmsg(db_);
}

}  // namespace velmaris::db
