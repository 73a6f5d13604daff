#pragma once

// A prepared statement (RAII over sqlite3_stmt*) with bound parameters and
// strict typed column reads.
//
// Values only ever reach SQL through the bind_* calls; SQL text is fixed by
// the caller. Parameter indexes start at 1 (?1), column indexes at 0.
//
// Column reads are strict: each getter names the storage class it accepts and
// fails on any other, NULL included, with texts such as
//   "Invalid column type Null at index: 3, name: total_files"
//   "Integer -1 is out of range at index 3"
//   "Invalid UTF-8 text at index: 0, name: filename"
// Reads are valid only while step() last returned true (a row is ready).
//
// A statement must not outlive the connection it came from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmaris::db {

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // How the engine keeps a bound text: kCopied, a copy made at once; kInPlace,
  // the caller's bytes, read when the statement runs, which saves a copy per
  // value. REQUIRES for kInPlace: the bytes stay unchanged until the statement
  // has run and been reset, and the parameter is bound anew before it runs
  // again.
  enum class TextBinding { kCopied, kInPlace };

  // Binding fails with the engine's text (an index out of range, a text over
  // the engine's size limit).
  [[nodiscard]] Status bind_text(int index, std::string_view text, TextBinding binding = TextBinding::kCopied);
  [[nodiscard]] Status bind_optional_text(int index, std::optional<std::string_view> text,
                                          TextBinding binding = TextBinding::kCopied);
  [[nodiscard]] Status bind_int64(int index, std::int64_t value);
  // Fails with "Integer {} is too large to store" above the largest signed
  // 64-bit integer, the largest value an SQLite INTEGER holds.
  [[nodiscard]] Status bind_uint64(int index, std::uint64_t value);
  [[nodiscard]] Status bind_null(int index);

  // Runs the statement one step: true when a row is ready to read, false when
  // the statement has finished. Fails with the engine's text.
  [[nodiscard]] Result<bool> step();

  // Steps to the first row of a query that must return one; fails with
  // "Query returned no rows" when it returns none.
  [[nodiscard]] Status step_to_row();

  // Runs a statement that returns no rows (INSERT, UPDATE, DELETE) to its
  // end. A statement that returns a row fails with "Execute returned results".
  [[nodiscard]] Status run();

  // Makes the statement ready to run again; bindings are kept.
  void reset();

  // Strict reads of the current row.
  [[nodiscard]] Result<std::string> text(int column) const;  // TEXT, valid UTF-8
  // The same without a copy: the view holds the engine's buffer and is valid
  // only until the next step, reset or read of this column as another type.
  [[nodiscard]] Result<std::string_view> text_view(int column) const;
  // The same without the UTF-8 check: the bytes of a TEXT value as stored,
  // for a reader that only compares them and checks what it shows.
  [[nodiscard]] Result<std::string_view> text_bytes(int column) const;
  [[nodiscard]] Result<std::optional<std::string>> optional_text(int column) const;  // TEXT or NULL
  [[nodiscard]] Result<std::int64_t> int64(int column) const;                        // INTEGER
  [[nodiscard]] Result<std::uint64_t> uint64(int column) const;                      // INTEGER >= 0

  sqlite3_stmt* handle() const { return statement_; }

 private:
  std::string error_text() const;
  std::string type_error(int column, int type) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

// The typed reads into an existing variable, for row readers that fill a
// record field by field:
//   Status read = read_into(row, 0, out.id);
//   if (read) read = read_into(row, 1, out.total_files);
//   if (!read) return Err(read.error());
// `out` is changed only on success.
[[nodiscard]] Status read_into(const Statement& row, int column, std::string& out);                 // text
[[nodiscard]] Status read_into(const Statement& row, int column, std::optional<std::string>& out);  // optional_text
[[nodiscard]] Status read_into(const Statement& row, int column, std::uint64_t& out);               // uint64

// Steps `query` to its end and reads every row with `read`, a callable
// (const Statement&) -> Result<T>. Fails at the first step or read that
// fails, with its text alone (callers add "Row error: ").
template <class Read>
[[nodiscard]] auto read_rows(Statement& query, Read&& read)
    -> Result<std::vector<typename std::invoke_result_t<Read&, const Statement&>::value_type>> {
  std::vector<typename std::invoke_result_t<Read&, const Statement&>::value_type> rows;
  while (true) {
    Result<bool> row = query.step();
    if (!row) return Err(std::move(row.error()));
    if (!*row) return rows;
    auto value = read(std::as_const(query));
    if (!value) return Err(std::move(value.error()));
    rows.push_back(std::move(*value));
  }
}

}  // namespace velmaris::db
