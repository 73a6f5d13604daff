#pragma once

// Stores one scan: its scans row and all its media_files rows, in ONE
// transaction, through one statement compiled once and re-bound per file.
// A failure at any step, or a writer dropped before commit (a cancelled or
// failed scan), rolls everything back: no scan row is ever left without the
// files behind its counts.
//
//   Result<Connection> db = open_profile_db(drive_name);
//   Result<ScanWriter> writer = ScanWriter::begin(*db, new_uuid_v4());
//   for (each file, as the walk yields it) {
//     if (auto added = writer->add_file(row); !added) return Err(added.error());
//   }
//   if (auto stored = writer->commit(summary); !stored) return Err(stored.error());
//
// Files may be added as they come (nothing is kept in memory by the writer);
// while the writer is open the transaction holds the database's write lock
// from the first file on, so other writers of the same drive wait on it
// (up to the busy timeout).
//
// Speed: the random keys of the id, filename and artist indexes touch pages
// all over the file; with the engine's default page cache (2 MiB) a large scan
// spills dirty pages and reads them back all the time. A caller storing many
// files raises the cache of its connection first (size_cache_for_rows in
// profile_db.h): 16 MiB about doubles the speed of 200,000 rows.
//
// The file rows go in before the scans row exists (its counts are known only
// at the end); the foreign key from media_files.scan_id is checked at commit
// instead (defer_foreign_keys, which lasts for this transaction only).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/result.h"
#include "db/media_file_insert.h"
#include "db/scan_row.h"
#include "db/sqlite_connection.h"
#include "db/sqlite_transaction.h"

namespace velmaris::db {

class ScanWriter {
 public:
  // Opens the scan's transaction on `db` ("BEGIN DEFERRED"; fails with
  // "Transaction error: {}") and compiles the file insert once (fails with
  // "Prepare error: {}", the transaction rolled back). `db` must outlive the
  // writer and be used for nothing else until the writer is done.
  [[nodiscard]] static Result<ScanWriter> begin(Connection& db, std::string scan_id);

  ScanWriter(ScanWriter&&) noexcept = default;
  ScanWriter& operator=(ScanWriter&&) = delete;
  ScanWriter(const ScanWriter&) = delete;
  ScanWriter& operator=(const ScanWriter&) = delete;
  ~ScanWriter() = default;  // an uncommitted transaction rolls back

  // Inserts one media_files row under file.id, or under a new random
  // version-4 UUID when file.id is empty. Fails with
  // "Insert error: {}"; the transaction is then rolled back at once and the
  // writer is finished (later calls fail).
  [[nodiscard]] Status add_file(const ScanFileRow& file);

  // add_file for each of `files` in turn, at less cost per row
  // (MediaFileInsert::insert_all). Fails like add_file.
  [[nodiscard]] Status add_files(std::span<const ScanFileRow> files);

  // Inserts the scans row (fails with "Failed to save scan: {}"; its
  // scanned_at, when empty, is the time of the commit), releases the
  // file statement and commits (fails with "Commit error: {}"). On failure
  // the transaction is rolled back: nothing of the scan is stored.
  [[nodiscard]] Status commit(const ScanRow& scan);

  const std::string& scan_id() const { return scan_id_; }
  std::uint64_t files_added() const { return files_added_; }

 private:
  ScanWriter(Connection& db, Transaction transaction, MediaFileInsert insert_file, std::string scan_id)
      : db_(&db),
        transaction_(std::move(transaction)),
        insert_file_(std::move(insert_file)),
        scan_id_(std::move(scan_id)) {}

  void abandon();
  Status added(Status inserted, std::size_t files);

  Connection* db_;
  std::optional<Transaction> transaction_;  // empty once committed or rolled back
  std::optional<MediaFileInsert> insert_file_;
  std::string scan_id_;
  std::uint64_t files_added_ = 0;
};

}  // namespace velmaris::db
