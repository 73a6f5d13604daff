#include "db/scan_writer.h"

#include <utility>

#include "core/uuid_source.h"

namespace velmaris::db {
namespace {

constexpr const char* kInsertFile =
    "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, "
    "artist, title, "
    "brand, is_corrupt, content_tag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

constexpr const char* kInsertScan =
    "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
    "music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

constexpr const char* kClosedText = "the scan's transaction is no longer open";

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

Result<ScanWriter> ScanWriter::begin(Connection& db, std::string scan_id) {
  Result<Transaction> transaction = Transaction::begin(db);
  if (!transaction) return Err("Transaction error: {}", transaction.error());
  // The scans row is inserted last, when its counts are known; until the
  // commit the file rows' foreign key is counted, not enforced row by row.
  if (auto deferred = db.execute("PRAGMA defer_foreign_keys = ON"); !deferred) {
    return Err("Transaction error: {}", deferred.error());
  }
  Result<Statement> insert_file = db.prepare(kInsertFile);
  if (!insert_file) return Err("Prepare error: {}", insert_file.error());  // rolls back
  return ScanWriter(db, std::move(*transaction), std::move(*insert_file), std::move(scan_id));
}

Status ScanWriter::add_file(const ScanFileRow& file) {
  if (!transaction_ || !insert_file_) return Err("Insert error: {}", kClosedText);
  const std::string made_id = file.id.empty() ? file_ids_->next() : std::string();
  Status inserted = bind_file(*insert_file_, file.id.empty() ? std::string_view(made_id) : file.id, scan_id_, file);
  if (inserted) inserted = insert_file_->run();
  insert_file_->reset();
  if (!inserted) {
    abandon();
    return Err("Insert error: {}", inserted.error());
  }
  ++files_added_;
  return Ok();
}

Status ScanWriter::insert_scan_row(const ScanRow& scan) {
  Result<Statement> statement = db_->prepare(kInsertScan);
  if (!statement) return Err(statement.error());
  Status bound = statement->bind_text(1, scan_id_);
  if (bound) bound = statement->bind_text(2, scan.drive_name);
  if (bound) bound = statement->bind_text(3, scan.drive_path);
  if (bound) bound = statement->bind_uint64(4, scan.total_files);
  if (bound) bound = statement->bind_uint64(5, scan.total_size_bytes);
  if (bound) bound = statement->bind_uint64(6, scan.karaoke_count);
  if (bound) bound = statement->bind_uint64(7, scan.music_video_count);
  if (bound) bound = statement->bind_uint64(8, scan.audio_count);
  if (bound) bound = statement->bind_uint64(9, scan.visual_count);
  if (bound) bound = statement->bind_uint64(10, scan.other_count);
  if (bound) bound = statement->bind_uint64(11, scan.corrupt_count);
  if (bound) bound = statement->bind_uint64(12, scan.scan_duration_ms);
  if (!bound) return bound;
  return statement->run();
}

Status ScanWriter::commit(const ScanRow& scan) {
  if (!transaction_ || !insert_file_) return Err("Commit error: {}", kClosedText);
  if (auto saved = insert_scan_row(scan); !saved) {
    abandon();
    return Err("Failed to save scan: {}", saved.error());
  }
  insert_file_.reset();
  Status committed = transaction_->commit();  // rolls back on failure
  transaction_.reset();
  if (!committed) return Err("Commit error: {}", committed.error());
  return Ok();
}

void ScanWriter::abandon() {
  insert_file_.reset();
  transaction_.reset();  // rolls back
}

}  // namespace velmaris::db
