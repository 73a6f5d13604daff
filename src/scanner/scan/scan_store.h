#pragma once

// Where a scan's rows go while its walk runs: a second thread takes the
// walk's files in batches and inserts them into the drive's profile database
// inside ONE transaction, so that the database's work overlaps the walk's.
// The scans row goes in last, when the walk's totals are known; a walk that
// fails or is cancelled rolls everything back.
//
// Which file the rows go into:
//
// - The drive has no database yet: a private new database in the profiles
//   folder (".scan-<scan id>.db-new", a name no listing takes for a profile),
//   filled from the walk's first batch on, since no other command can see it.
//   The scan holds it locked; a file left by a scan whose process died is
//   removed by the next first scan (private_database.h).
//   Once committed, it takes the drive's file name with a rename that never
//   replaces (the folder then synced), so a cancelled or failed scan leaves
//   no database behind and the new file appears whole or not at all. Should
//   another command have created the drive's database meanwhile, the scan is
//   copied into that one in one transaction instead, and the private file
//   removed.
//
// - The drive's database exists: the rows go straight into it. The
//   transaction holds the database's write lock from its first row to the
//   commit, so other writers of that drive wait on it (up to the busy
//   timeout), and readers too once the pages no longer fit the cache. So the
//   rows start going in during the walk only while the walk is fast: when
//   ScanStoreOptions::start_early says so at a batch (by default: at least
//   20,000 files walked at 50,000 files a second or more, about the speed at
//   which the rows go in, so the lock is held about as long as the writes
//   would take after the walk anyway). A slow drive (a network share, an old
//   USB stick) is walked to the end first and locks the database only for
//   the writes, as a walk-then-write scan would.
//
// Thread safety: one ScanStore per scan; open, files, finish and abandon are
// called from the scan's thread, the walk writes into files().

#include <chrono>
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

// The default of ScanStoreOptions::start_early: at least 20,000 files
// walked, at 50,000 files a second or more.
bool starts_early_by_default(std::uint64_t files_walked, std::chrono::steady_clock::duration walked);

struct ScanStoreOptions {
  // Bytes of packed files per batch handed to the storing thread.
  std::size_t batch_bytes = FileBatchQueue::kDefaultBatchBytes;
  // For a database that exists: asked at each batch during the walk whether
  // the rows may start going in now, with the files walked and the time
  // since the store opened.
  std::function<bool(std::uint64_t files_walked, std::chrono::steady_clock::duration walked)> start_early =
      starts_early_by_default;
  // Called on the storing thread after each stored batch with the number of
  // rows inserted so far (uncommitted). For tests.
  std::function<void(std::uint64_t rows_inserted)> on_rows_inserted;
};

class ScanStore {
 public:
  // Opens the database the scan of `drive_name` goes into (see above) and
  // starts the storing thread. Fails with open_profile_db's texts; a private
  // database that failed to open is removed.
  [[nodiscard]] static Result<std::unique_ptr<ScanStore>> open(std::string_view drive_name, ScanStoreOptions options);

  struct Key {  // open is the only maker
   private:
    friend class ScanStore;
    Key() = default;
  };
  ScanStore(Key, db::Connection db, std::filesystem::path final_path, std::optional<std::filesystem::path> private_path,
            fs::File private_claim, std::string scan_id, ScanStoreOptions options);

  ScanStore(const ScanStore&) = delete;
  ScanStore& operator=(const ScanStore&) = delete;
  ~ScanStore();  // abandons a store that was not finished

  // The walk's sink.
  ScannedFileSink& files() { return queue_; }

  // The walk has ended: stores what is left, inserts the scans row and
  // commits; a private database is then put in place. Fails with
  // "Transaction error: {}", "Prepare error: {}", "Insert error: {}",
  // "Failed to save scan: {}", "Commit error: {}" (or open_profile_db's texts
  // when the scan is copied into a database that appeared meanwhile); nothing
  // of the scan is then stored and no private database stays.
  [[nodiscard]] Status finish(const db::ScanRow& scan);

  // The walk failed or was cancelled: stops the storing thread, rolls back,
  // and removes a private database. Nothing of the scan stays.
  void abandon();

  const std::string& scan_id() const { return scan_id_; }

 private:
  void store_loop();
  void fail(std::string error);
  void stop_thread();
  void discard();
  Status put_in_place();
  Status copy_into_existing();

  std::optional<db::Connection> db_;
  const std::filesystem::path final_path_;
  const std::optional<std::filesystem::path> private_path_;  // set while the rows go to a private file
  fs::File private_claim_;  // holds the private file's lock (see private_database.h) until the store is gone
  const std::string scan_id_;
  const ScanStoreOptions options_;
  const std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
  FileBatchQueue queue_;
  std::optional<db::ScanWriter> writer_;  // the storing thread's until it is joined
  std::optional<std::string> error_;      // the storing thread's failure
  std::thread thread_;
  bool done_ = false;
};

}  // namespace velmaris::scanner
