#pragma once

// Where a scan's rows go while its walk runs: a second thread takes the
// walk's files in batches and inserts them, inside one transaction, into a
// private database of the scan's own in the profiles folder
// (".scan-<scan id>.db-new", a name no listing takes for a profile), so that
// the database's work overlaps the walk's and no other command ever waits on
// the walk. The scan holds that file locked; a file left by a scan whose
// process died is removed by the next scan (private_database.h).
//
// For a first scan of the drive (no database of the drive when the scan
// opens), the private database has the tables and, while the rows go in, only
// the indexes whose keys the rows extend in order (db::kProfileInOrderIndexes):
// keeping the filename and artist indexes up to date row by row would cost
// more than the walk. For a rescan it is staging only: the rows in a table
// without key or index, since they are copied into the drive's database
// anyway. It is neither journalled to disk nor synced: nobody else sees it,
// and a scan that fails removes it. When the walk has ended, the scans row
// goes in and then:
//
// - A first scan, and the drive still has no database: the other indexes are
//   built from the rows (one sort each), the file is synced and takes the
//   drive's file name with a rename that never replaces (the folder then
//   synced), so the new database appears whole or not at all.
//
// - A rescan, or another command created the drive's database meanwhile: the
//   scans row and the file rows are copied into it in ONE transaction
//   (INSERT ... SELECT over the attached private file, the rows in walk
//   order). That copy is the only time the scan holds the drive
//   database's write lock: reads, deletions, exports and other scans of the
//   drive go on during the whole walk and wait at most for the copy.
//
// Either way the private file is then removed. A walk that fails or is
// cancelled, and a failure at any step, leave the drive's database as it
// was and no private file behind.
//
// Thread safety: one ScanStore per scan; open, files, finish and abandon are
// called from the scan's thread, the walk writes into files().

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/fs/file.h"
#include "core/result.h"
#include "db/scan_writer.h"
#include "db/sqlite_connection.h"
#include "scanner/scan/file_batch_queue.h"

namespace velmaris::scanner {

struct ScanStoreOptions {
  // Bytes of packed files per batch handed to the storing thread.
  std::size_t batch_bytes = FileBatchQueue::kDefaultBatchBytes;
  // Called on the storing thread after each stored batch with the number of
  // rows inserted so far into the private database. For tests.
  std::function<void(std::uint64_t rows_inserted)> on_rows_inserted;
};

class ScanStore {
 public:
  // Checks that the drive's database, when it exists, opens (running
  // open_profile_db's steps on it), then creates the scan's private database
  // and starts the storing thread. Fails with open_profile_db's texts; a
  // private database that failed to open is removed.
  [[nodiscard]] static Result<std::unique_ptr<ScanStore>> open(std::string_view drive_name, ScanStoreOptions options);

  struct Key {  // open is the only maker
   private:
    friend class ScanStore;
    Key() = default;
  };
  ScanStore(Key, db::Connection db, std::filesystem::path final_path, std::filesystem::path private_path,
            fs::File private_claim, bool staging, std::string ids_above, std::string scan_id, ScanStoreOptions options);

  ScanStore(const ScanStore&) = delete;
  ScanStore& operator=(const ScanStore&) = delete;
  ~ScanStore();  // abandons a store that was not finished

  // The walk's sink.
  ScannedFileSink& files() { return queue_; }

  // The walk has ended: stores what is left, inserts the scans row, and puts
  // the scan into the drive's database (see above). Fails with
  // "Transaction error: {}", "Prepare error: {}", "Insert error: {}",
  // "Failed to save scan: {}", "Commit error: {}", or open_profile_db's texts
  // when the drive's database cannot be opened for the copy; nothing of the
  // scan is then stored and no private database stays.
  [[nodiscard]] Status finish(const db::ScanRow& scan);

  // The walk failed or was cancelled: stops the storing thread and removes
  // the private database. Nothing of the scan stays.
  void abandon();

  const std::string& scan_id() const { return scan_id_; }

  // For a rescan, the largest file id in the drive's database when the scan
  // opened (empty otherwise): the walk's ids start above it, as the scan's id
  // starts above the largest scan id, so the copy appends to both indexes.
  const std::string& ids_above() const { return ids_above_; }

 private:
  void store_loop();
  void fail(std::string error);
  void stop_thread();
  void discard();
  Status put_in_place(std::uint64_t files);
  Status copy_into_existing(std::uint64_t files);

  std::optional<db::Connection> db_;  // the private database
  const std::filesystem::path final_path_;
  const std::filesystem::path private_path_;
  fs::File private_claim_;  // holds the private file's lock (see private_database.h) until the store is gone
  bool private_renamed_ = false;
  const bool staging_;  // a rescan's private database: rows only, always copied
  const std::string ids_above_;
  const std::string scan_id_;
  const ScanStoreOptions options_;
  FileBatchQueue queue_;
  std::optional<db::ScanWriter> writer_;  // the storing thread's until it is joined
  std::optional<std::string> error_;      // the storing thread's failure
  std::thread thread_;
  bool done_ = false;
};

}  // namespace velmaris::scanner
