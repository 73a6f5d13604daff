#pragma once

// The insert of one scan's media_files rows: statements compiled once and
// re-bound per file, shared by the scan and the profile import.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/ascending_uuid_source.h"
#include "db/sqlite_connection.h"
#include "db/sqlite_statement.h"

namespace velmaris::db {

// One file as stored. The views need to live only for the call of insert.
struct ScanFileRow {
  std::string_view id{};  // the file's id; empty: a new random one
  std::string_view filename{};
  std::string_view path{};
  std::string_view extension{};
  std::uint64_t size_bytes = 0;
  std::string_view media_type{};  // "karaoke", "music_video", "audio", "visual", "other"
  std::optional<std::string_view> artist{};
  std::optional<std::string_view> title{};
  std::optional<std::string_view> brand{};
  bool is_corrupt = false;
  std::optional<std::string_view> content_tag{};  // "dj_service", "promo_pack", "karaoke_video"
};

// The largest size_bytes a row can hold (an SQLite INTEGER is signed 64-bit).
inline constexpr std::uint64_t kLargestStorableSize = 0x7FFF'FFFF'FFFF'FFFF;

class MediaFileInsert {
 public:
  // Rows that insert_all hands to the engine in one statement: every run of
  // a statement opens the table's and each index's cursor again, which costs
  // as much as storing a row; 128 rows share one run.
  static constexpr std::size_t kRowsPerStatement = 128;

  // Compiles the insert for rows of `scan_id`. Fails with the engine's text.
  // `db` must outlive the insert.
  [[nodiscard]] static Result<MediaFileInsert> prepare(Connection& db, std::string scan_id);

  // Inserts one row under file.id, or, when file.id is empty, under a new
  // random version-4 UUID greater than the last one this insert made. Fails
  // with the engine's text, or with "Integer {} is too large to store" for a
  // size above kLargestStorableSize; the statement is ready for the next row
  // either way.
  [[nodiscard]] Status insert(const ScanFileRow& file);

  // The rows of `files`, in their order, as insert() on each in turn would
  // store them, kRowsPerStatement at a time (the rest one by one). Fails like
  // insert() at the first statement that fails, whose rows are then not
  // stored; the rows of the statements before it are (the caller's
  // transaction decides what stays).
  [[nodiscard]] Status insert_all(std::span<const ScanFileRow> files);

 private:
  MediaFileInsert(Connection& db, Statement statement, std::string scan_id)
      : db_(&db), statement_(std::move(statement)), scan_id_(std::move(scan_id)) {}

  Status bind_row(Statement& statement, int first_parameter, const ScanFileRow& file, std::string& made_id);

  Connection* db_;
  Statement statement_;
  std::optional<Statement> many_;  // kRowsPerStatement rows, compiled on first use
  std::string scan_id_;
  std::array<std::string, kRowsPerStatement> made_ids_;  // the new ids of one statement's rows
  // Ascending, so the rows append to the id index.
  std::unique_ptr<AscendingUuidSource> file_ids_ = std::make_unique<AscendingUuidSource>();
};

}  // namespace velmaris::db
