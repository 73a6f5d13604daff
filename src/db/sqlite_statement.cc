/*
 * Wraps one sqlite3_stmt for binding, stepping and strict column reads. Moving a statement hands
 * over the handle and leaves the source null. The destructor and move assignment finalize whatever
 * handle is held, and finalizing null does nothing in SQLite. Reads are layered: text copies
 * text_view, text_view checks the UTF-8 of text_bytes, and uint64 range-checks int64. The
 * read_into overloads pass these through assign, which writes the output only on success.
 */
#include "db/sqlite_statement.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>
#include <utility>

#include "core/text/utf8_lossy.h"

namespace velmaris::db {
namespace {

// Names storage classes for type errors. Any code other than NULL, INTEGER, FLOAT or TEXT is
// reported as Blob.
const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_NULL:
      return "Null";
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    default:
      return "Blob";
  }
}

}  // namespace

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is finalized before the other one's handle is taken, so no handle
    // leaks.
    sqlite3_finalize(statement_);
    db_ = std::exchange(other.db_, nullptr);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

std::string Statement::error_text() const { return sqlite3_errmsg(db_); }

Status Statement::bind_text(int index, std::string_view text, TextBinding binding) {
  // A bound pointer must not be null even for the empty text, or the engine
  // stores NULL.
  const char* data = text.empty() ? "" : text.data();
  // SQLITE_STATIC makes the engine read the caller's bytes when the statement steps.
  // SQLITE_TRANSIENT makes it copy them before the call returns.
  const sqlite3_destructor_type keep = binding == TextBinding::kInPlace ? SQLITE_STATIC : SQLITE_TRANSIENT;
  if (sqlite3_bind_text64(statement_, index, data, text.size(), keep, SQLITE_UTF8) != SQLITE_OK) {
    return Err(error_text());
  }
  return Ok();
}

// An empty optional binds NULL. An empty string binds empty text, which is a different value.
Status Statement::bind_optional_text(int index, std::optional<std::string_view> text, TextBinding binding) {
  if (!text) return bind_null(index);
  return bind_text(index, *text, binding);
}

Status Statement::bind_int64(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) return Err(error_text());
  return Ok();
}

Status Statement::bind_uint64(int index, std::uint64_t value) {
  // For example, 9223372036854775807 binds, but 9223372036854775808 fails here before reaching the
  // engine.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return Err("Integer {} is too large to store", value);
  }
  return bind_int64(index, static_cast<std::int64_t>(value));
}

Status Statement::bind_null(int index) {
  if (sqlite3_bind_null(statement_, index) != SQLITE_OK) return Err(error_text());
  return Ok();
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string text = error_text();
  // A failed step leaves the statement to be reset before it can run again.
  sqlite3_reset(statement_);
  return Err(std::move(text));
}

Status Statement::step_to_row() {
  Result<bool> row = step();
  if (!row) return Err(row.error());
  // A finished query with no rows, such as a lookup of an id that does not exist, ends here.
  if (!*row) return Err("Query returned no rows");
  return Ok();
}

Status Statement::run() {
  Result<bool> row = step();
  if (!row) return Err(row.error());
  if (*row) {
    // A row-returning statement is reset so it is not left halfway through its rows. The failure
    // is still reported.
    reset();
    return Err("Execute returned results");
  }
  return Ok();
}

void Statement::reset() { sqlite3_reset(statement_); }

std::string Statement::type_error(int column, int type) const {
  const char* name = sqlite3_column_name(statement_, column);
  // sqlite3_column_name may return null; an empty name is printed then.
  return fmt::format("Invalid column type {} at index: {}, name: {}", storage_class_name(type), column,
                     name != nullptr ? name : "");
}

Result<std::string> Statement::text(int column) const {
  Result<std::string_view> view = text_view(column);
  if (!view) return Err(std::move(view.error()));
  return std::string(*view);
}

Result<std::string_view> Statement::text_bytes(int column) const {
  const int type = sqlite3_column_type(statement_, column);
  if (type != SQLITE_TEXT) return Err(type_error(column, type));
  // The text pointer is taken before the byte count, so the count is the length of that UTF-8
  // form. The NULL type is already rejected above, and a null pointer here is read as empty text.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  if (bytes == nullptr) return std::string_view();
  return std::string_view(bytes, static_cast<std::size_t>(size));
}

Result<std::string_view> Statement::text_view(int column) const {
  Result<std::string_view> view = text_bytes(column);
  if (!view) return view;
  // The check runs on every read, so a stored invalid value fails each time it is read, naming the
  // column.
  if (!text::is_valid_utf8(*view)) {
    const char* name = sqlite3_column_name(statement_, column);
    return Err("Invalid UTF-8 text at index: {}, name: {}", column, name != nullptr ? name : "");
  }
  return view;
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  // NULL is tested first because text() would reject it as a type error.
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::optional<std::string>();
  Result<std::string> value = text(column);
  if (!value) return Err(value.error());
  return std::optional<std::string>(std::move(*value));
}

Result<std::int64_t> Statement::int64(int column) const {
  const int type = sqlite3_column_type(statement_, column);
  if (type != SQLITE_INTEGER) return Err(type_error(column, type));
  return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
}

Result<std::uint64_t> Statement::uint64(int column) const {
  Result<std::int64_t> value = int64(column);
  if (!value) return Err(value.error());
  // Negative stored integers fail rather than wrap. For example, -1 would otherwise become
  // 18446744073709551615.
  if (*value < 0) return Err("Integer {} is out of range at index {}", *value, column);
  return static_cast<std::uint64_t>(*value);
}

namespace {

template <class T>
Status assign(Result<T> value, T& out) {
  // On failure `out` keeps its old value, which lets a row reader stop at the first bad field
  // without clobbering earlier ones.
  if (!value) return Err(std::move(value.error()));
  out = std::move(*value);
  return Ok();
}

}  // namespace

Status read_into(const Statement& row, int column, std::string& out) { return assign(row.text(column), out); }

Status read_into(const Statement& row, int column, std::optional<std::string>& out) {
  return assign(row.optional_text(column), out);
}

// Reads through uint64, so the column must be a non-negative INTEGER.
Status read_into(const Statement& row, int column, std::uint64_t& out) { return assign(row.uint64(column), out); }

}  // namespace velmaris::db
