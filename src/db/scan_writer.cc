/*
 * Writes one scan inside one transaction. begin opens the transaction, defers foreign-key checks
 * and prepares the file insert. add_file and add_files insert rows and count them. commit inserts
 * the scans row last and then commits. The two optionals, transaction_ and insert_file_, mark the
 * writer as open. abandon empties both, and after that every call fails with kClosedText.
 */
#include "db/scan_writer.h"

#include <utility>

namespace velmaris::db {
namespace {

constexpr const char* kClosedText = "the scan's transaction is no longer open";

}  // namespace

Result<ScanWriter> ScanWriter::begin(Connection& db, std::string scan_id) {
  Result<Transaction> transaction = Transaction::begin(db);
  if (!transaction) return Err("Transaction error: {}", transaction.error());
  // The scans row is inserted last, when its counts are known; until the
  // commit the file rows' foreign key is counted, not enforced row by row.
  if (auto deferred = db.execute("PRAGMA defer_foreign_keys = ON"); !deferred) {
    return Err("Transaction error: {}", deferred.error());
  }
  Result<MediaFileInsert> insert_file = MediaFileInsert::prepare(db, scan_id);
  // Returning here destroys the local transaction, which rolls it back.
  if (!insert_file) return Err("Prepare error: {}", insert_file.error());  // rolls back
  return ScanWriter(db, std::move(*transaction), std::move(*insert_file), std::move(scan_id));
}

Status ScanWriter::add_file(const ScanFileRow& file) {
  if (!transaction_ || !insert_file_) return Err("Insert error: {}", kClosedText);
  return added(insert_file_->insert(file), 1);
}

Status ScanWriter::add_files(std::span<const ScanFileRow> files) {
  if (!transaction_ || !insert_file_) return Err("Insert error: {}", kClosedText);
  // files.size() is counted only when the whole call succeeds; a failed insert_all adds nothing to
  // files_added_.
  return added(insert_file_->insert_all(files), files.size());
}

Status ScanWriter::added(Status inserted, std::size_t files) {
  if (!inserted) {
    abandon();
    return Err("Insert error: {}", inserted.error());
  }
  files_added_ += files;
  return Ok();
}

Status ScanWriter::commit(const ScanRow& scan) {
  if (!transaction_ || !insert_file_) return Err("Commit error: {}", kClosedText);
  // The scans row goes in while the transaction is still open. The deferred foreign key from the
  // file rows is checked only at the COMMIT below.
  if (auto saved = insert_scan_row(*db_, scan_id_, scan); !saved) {
    abandon();
    return Err("Failed to save scan: {}", saved.error());
  }
  insert_file_.reset();
  Status committed = transaction_->commit();  // rolls back on failure
  // transaction_ is emptied whether or not the commit succeeded, so any later call fails as
  // closed.
  transaction_.reset();
  if (!committed) return Err("Commit error: {}", committed.error());
  return Ok();
}

void ScanWriter::abandon() {
  // The file statement is dropped before the transaction is rolled back.
  insert_file_.reset();
  transaction_.reset();  // rolls back
}

}  // namespace velmaris::db
