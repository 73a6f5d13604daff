#include "db/media_file_insert.h"

#include <utility>

namespace velmaris::db {
namespace {

constexpr const char* kInsertFile =
    "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, "
    "artist, title, brand, is_corrupt, content_tag) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

Status bind_file(Statement& statement, std::string_view id, std::string_view scan_id, const ScanFileRow& file) {
  Status bound = statement.bind_text(1, id);
  if (bound) bound = statement.bind_text(2, scan_id);
  if (bound) bound = statement.bind_text(3, file.filename);
  if (bound) bound = statement.bind_text(4, file.path);
  if (bound) bound = statement.bind_text(5, file.extension);
  if (bound) bound = statement.bind_uint64(6, file.size_bytes);
  if (bound) bound = statement.bind_text(7, file.media_type);
  if (bound) bound = statement.bind_optional_text(8, file.artist);
  if (bound) bound = statement.bind_optional_text(9, file.title);
  if (bound) bound = statement.bind_optional_text(10, file.brand);
  if (bound) bound = statement.bind_int64(11, file.is_corrupt ? 1 : 0);
  if (bound) bound = statement.bind_optional_text(12, file.content_tag);
  return bound;
}

}  // namespace

Result<MediaFileInsert> MediaFileInsert::prepare(Connection& db, std::string scan_id) {
  Result<Statement> statement = db.prepare(kInsertFile);
  if (!statement) return Err(std::move(statement.error()));
  return MediaFileInsert(std::move(*statement), std::move(scan_id));
}

Status MediaFileInsert::insert(const ScanFileRow& file) {
  std::string_view id = file.id;
  if (id.empty()) {
    file_ids_->next(made_id_);
    id = made_id_;
  }
  Status inserted = bind_file(statement_, id, scan_id_, file);
  if (inserted) inserted = statement_.run();
  statement_.reset();
  return inserted;
}

}  // namespace velmaris::db
