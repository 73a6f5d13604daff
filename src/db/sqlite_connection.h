#pragma once

// An open SQLite connection (RAII over sqlite3*). Every connection the
// application opens goes through Connection::open, so every one gets the same
// settings: read and write, created when missing, URI file names accepted,
// the engine's multi-thread mode without a per-connection mutex, extended
// result codes, a 5000 ms busy timeout and foreign-key enforcement.
//
// Thread safety: a connection and its statements belong to one thread at a
// time; nothing here is shared between commands.
//
// Error texts are the engine's own (sqlite3_errmsg), for example
// "unable to open database file", "file is not a database",
// "database is locked", "FOREIGN KEY constraint failed"; callers put their
// step's prefix in front.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/sqlite_statement.h"

struct sqlite3;

namespace velmaris::db {

inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

class Connection {
 public:
  // Opens `path` with the settings above. Fails with the engine's text; no
  // connection is left open on failure. Note that the engine opens a file
  // that is not a database without complaint: the first statement fails.
  [[nodiscard]] static Result<Connection> open(const std::filesystem::path& path);
  // The same settings, but a missing file is not created: the open fails with
  // the engine's text ("unable to open database file").
  [[nodiscard]] static Result<Connection> open_existing(const std::filesystem::path& path);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Sets how long each statement waits on a lock held by another connection.
  [[nodiscard]] Status set_busy_timeout(std::chrono::milliseconds timeout);

  // Compiles one statement; SQL text only, every value goes in by binding.
  [[nodiscard]] Result<Statement> prepare(std::string_view sql);

  // Runs a batch of statements without parameters (the schema).
  [[nodiscard]] Status execute_batch(const std::string& sql);

  // Prepares and runs one statement that returns no rows.
  [[nodiscard]] Status execute(std::string_view sql);

  // Whether a transaction is open on this connection.
  bool in_transaction() const;

  // How many rows the last INSERT, UPDATE or DELETE changed.
  std::int64_t changes() const;

  // The engine's text for the most recent failure on this connection.
  std::string error_text() const;

  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  static Result<Connection> open_with(const std::filesystem::path& path, int flags);
  void close();

  sqlite3* db_ = nullptr;
};

}  // namespace velmaris::db
