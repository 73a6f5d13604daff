/*
 * Turns scan file rows into media_files inserts through statements compiled once and re-bound for
 * each row. prepare compiles a one-row statement; insert binds and runs it; insert_all sends full
 * chunks of kRowsPerStatement rows through a second statement, compiled on first use, and hands
 * the rest to insert. bind_row fills the twelve parameters of one row from a given parameter
 * number, so both statements share it. Because texts are bound in place, each row of a chunk needs
 * its own made_ids_ buffer.
 */
#include "db/media_file_insert.h"

#include <fmt/format.h>

#include <utility>

namespace velmaris::db {
namespace {

constexpr int kColumns = 12;

// "INSERT ... VALUES (?1, ..., ?12), (?13, ..., ?24), ..." for `rows` rows.
std::string insert_text(std::size_t rows) {
  std::string text =
      "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, "
      "artist, title, brand, is_corrupt, content_tag) VALUES ";
  for (std::size_t row = 0; row < rows; ++row) {
    text += row == 0 ? "(" : ", (";
    for (int column = 1; column <= kColumns; ++column) {
      // Parameters are numbered across rows. Row 1, column 1 gives ?13, so insert_text(2) ends
      // "(?1, ..., ?12), (?13, ..., ?24)".
      text += fmt::format("{}?{}", column == 1 ? "" : ", ", row * kColumns + column);
    }
    text += ")";
  }
  return text;
}

}  // namespace

Result<MediaFileInsert> MediaFileInsert::prepare(Connection& db, std::string scan_id) {
  Result<Statement> statement = db.prepare(insert_text(1));
  if (!statement) return Err(std::move(statement.error()));
  return MediaFileInsert(db, std::move(*statement), std::move(scan_id));
}

// `first` is the parameter number of the row's id; the row takes first to first + 11, in the
// column order of insert_text.
Status MediaFileInsert::bind_row(Statement& statement, int first, const ScanFileRow& file, std::string& made_id) {
  std::string_view id = file.id;
  if (id.empty()) {
    file_ids_->next(made_id);
    id = made_id;
  }
  // The texts are read where they lie when the statement runs: the rows'
  // views outlive the run, and each new id has a buffer of its own.
  constexpr Statement::TextBinding kInPlace = Statement::TextBinding::kInPlace;
  Status bound = statement.bind_text(first, id, kInPlace);
  if (bound) bound = statement.bind_text(first + 1, scan_id_, kInPlace);
  if (bound) bound = statement.bind_text(first + 2, file.filename, kInPlace);
  if (bound) bound = statement.bind_text(first + 3, file.path, kInPlace);
  if (bound) bound = statement.bind_text(first + 4, file.extension, kInPlace);
  if (bound) bound = statement.bind_uint64(first + 5, file.size_bytes);
  if (bound) bound = statement.bind_text(first + 6, file.media_type, kInPlace);
  if (bound) bound = statement.bind_optional_text(first + 7, file.artist, kInPlace);
  if (bound) bound = statement.bind_optional_text(first + 8, file.title, kInPlace);
  if (bound) bound = statement.bind_optional_text(first + 9, file.brand, kInPlace);
  if (bound) bound = statement.bind_int64(first + 10, file.is_corrupt ? 1 : 0);
  if (bound) bound = statement.bind_optional_text(first + 11, file.content_tag, kInPlace);
  return bound;
}

Status MediaFileInsert::insert(const ScanFileRow& file) {
  Status inserted = bind_row(statement_, 1, file, made_ids_[0]);
  if (inserted) inserted = statement_.run();
  // Reset runs even when a bind fails, so a half-bound row never carries over.
  statement_.reset();
  return inserted;
}

Status MediaFileInsert::insert_all(std::span<const ScanFileRow> files) {
  // For example, 300 files make two chunked runs of 128 rows, and the last 44 rows go one at a
  // time through insert.
  while (files.size() >= kRowsPerStatement) {
    if (!many_) {
      Result<Statement> many = db_->prepare(insert_text(kRowsPerStatement));
      if (!many) return Err(std::move(many.error()));
      many_.emplace(std::move(*many));
    }
    Status inserted = Ok();
    for (std::size_t row = 0; row < kRowsPerStatement && inserted; ++row) {
      // The parameter offset skips 12 per row: row 2 starts at parameter 25.
      inserted = bind_row(*many_, static_cast<int>(row * kColumns + 1), files[row], made_ids_[row]);
    }
    if (inserted) inserted = many_->run();
    // Reset happens before the early return, so a later call can reuse many_.
    many_->reset();
    if (!inserted) return inserted;
    files = files.subspan(kRowsPerStatement);
  }
  for (const ScanFileRow& file : files) {
    if (Status inserted = insert(file); !inserted) return inserted;
  }
  return Ok();
}

}  // namespace velmaris::db
