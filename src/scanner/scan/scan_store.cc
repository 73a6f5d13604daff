#include "scanner/scan/scan_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/fs/rename_without_replacing.h"
#include "core/os_error.h"
#include "core/usable_cpus.h"
#include "core/ascending_uuid_source.h"
#include "db/profile_db.h"
#include "db/sqlite_transaction.h"
#include "scanner/scan/private_database.h"

namespace velmaris::scanner {
namespace {

namespace stdfs = std::filesystem;

// The private database's connection only appends (table pages, and the id
// index, whose keys ascend): a small cache is enough.
constexpr const char* kPrivateCache = "PRAGMA cache_size = -8192";  // KiB

// Worker threads the engine may use, beside the scan's own, to sort the rows
// when it builds the indexes of a first scan: at most 4, and none on one CPU.
unsigned index_sort_threads() { return std::min(usable_cpu_count() - 1, 4u); }

db::ScanFileRow file_row(const BufferedFile& file) {
  return db::ScanFileRow{
      .id = file.id,
      .filename = file.filename,
      .path = file.path,
      .extension = file.extension,
      .size_bytes = file.size_bytes,
      .media_type = media_type_text(file.media_type),
      .artist = file.artist,
      .title = file.title,
      .brand = file.brand,
      .is_corrupt = file.is_corrupt,
      .content_tag =
          file.content_tag ? std::optional<std::string_view>(content_tag_text(*file.content_tag)) : std::nullopt,
  };
}

bool exists_or_unknown(const stdfs::path& path) {
  std::error_code error;
  const stdfs::file_status status = stdfs::symlink_status(path, error);
  if (error) return error != std::errc::no_such_file_or_directory;  // let the open report it
  return status.type() != stdfs::file_type::not_found;
}

// A rescan's private database only holds the rows until they are copied into
// the drive's: its media_files table has the columns alone, no key, no
// foreign key and no index, so each row costs one append.
constexpr const char* kStagingFilesTable =
    "CREATE TABLE media_files (id TEXT, scan_id TEXT, filename TEXT, path TEXT, extension TEXT, "
    "size_bytes INTEGER, media_type TEXT, artist TEXT, title TEXT, brand TEXT, is_corrupt INTEGER, "
    "content_tag TEXT);";

// The private database, its journal in memory and no syncs (it is synced
// once, before it is put in place). A first scan's has the profile's tables
// and the indexes kept in order; a rescan's is staging only (above).
Result<db::Connection> open_private_database(const stdfs::path& path, bool staging) {
  Result<db::Connection> db = db::Connection::open(path);
  if (!db) return Err("Failed to open database: {}", db.error());
  if (Status timeout = db->set_busy_timeout(db::kBusyTimeout); !timeout) {
    return Err("Failed to set busy_timeout: {}", timeout.error());
  }
  {
    // This one answers with the mode set.
    Result<db::Statement> journal = db->prepare("PRAGMA journal_mode = MEMORY");
    if (!journal) return Err("Failed to open database: {}", journal.error());
    if (Result<bool> set = journal->step(); !set) return Err("Failed to open database: {}", set.error());
  }
  for (const char* pragma : {"PRAGMA synchronous = OFF", kPrivateCache}) {
    if (Status set = db->execute(pragma); !set) return Err("Failed to open database: {}", set.error());
  }
  const std::string schema = staging ? std::string(db::kProfileScansTable) + kStagingFilesTable
                                     : std::string(db::kProfileTables) + db::kProfileInOrderIndexes;
  if (Status tables = db->execute_batch(schema); !tables) return Err("Failed to initialize schema: {}", tables.error());
  return db;
}

// The largest id of a table of the database (the last of its id index),
// empty when it has none or cannot be read: only a hint.
std::string largest_id(db::Connection& db, const char* query_text) {
  Result<db::Statement> query = db.prepare(query_text);
  if (!query || !query->step_to_row()) return {};
  Result<std::optional<std::string>> id = query->optional_text(0);
  return id && *id ? std::move(**id) : std::string();
}

constexpr const char* kScanColumns =
    "id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, music_video_count, audio_count, "
    "visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at";
constexpr const char* kFileColumns =
    "id, scan_id, filename, path, extension, size_bytes, media_type, artist, title, brand, is_corrupt, "
    "content_tag";

}  // namespace

Result<std::unique_ptr<ScanStore>> ScanStore::open(std::string_view drive_name, ScanStoreOptions options) {
  const stdfs::path folder = db::profiles_dir();
  stdfs::path final_path = folder / db::database_file_name(drive_name);
  // A drive database that cannot be used fails the scan before the walk; an
  // older one is brought up to date now rather than under the copy's lock.
  // A rescan's ids, the scan's and its files', start above the largest ids
  // of the drive's database, so that the copy appends to the indexes on them
  // rather than descending into their middle.
  const bool rescan = exists_or_unknown(final_path);
  AscendingUuidSource scan_ids;
  std::string ids_above;
  if (rescan) {
    Result<db::Connection> existing = db::open_profile_db_file(final_path);
    if (!existing) return Err(std::move(existing.error()));
    scan_ids.start_above(largest_id(*existing, "SELECT max(id) FROM scans"));
    ids_above = largest_id(*existing, "SELECT max(id) FROM media_files");
  }

  // Files of scans that died with their process go first; then this scan's
  // own, held locked until the store is done.
  remove_abandoned_private_databases(folder);
  std::string scan_id = scan_ids.next();
  stdfs::path private_path = private_database_path(folder, scan_id);
  Result<fs::File> claim = claim_private_database(private_path);
  if (!claim) return Err("Failed to open database: {}", claim.error());

  Result<db::Connection> db = open_private_database(private_path, rescan);
  if (!db) {
    remove_database_file(private_path);
    return Err(std::move(db.error()));
  }
  return std::make_unique<ScanStore>(Key(), std::move(*db), std::move(final_path), std::move(private_path),
                                     std::move(*claim), rescan, std::move(ids_above), std::move(scan_id),
                                     std::move(options));
}

ScanStore::ScanStore(Key, db::Connection db, stdfs::path final_path, stdfs::path private_path, fs::File private_claim,
                     bool staging, std::string ids_above, std::string scan_id, ScanStoreOptions options)
    : db_(std::move(db)),
      final_path_(std::move(final_path)),
      private_path_(std::move(private_path)),
      private_claim_(std::move(private_claim)),
      staging_(staging),
      ids_above_(std::move(ids_above)),
      scan_id_(std::move(scan_id)),
      options_(std::move(options)),
      queue_(options_.batch_bytes) {
  thread_ = std::thread([this] {
    // Nothing may escape the thread; a failure ends the scan like a task's.
    try {
      store_loop();
    } catch (const std::exception& error) {
      fail(fmt::format("Task error: {}", error.what()));
    }
  });
}

ScanStore::~ScanStore() {
  if (!done_) abandon();
}

void ScanStore::fail(std::string error) {
  error_ = std::move(error);
  writer_.reset();  // rolls back at once
  queue_.abandon();
}

void ScanStore::store_loop() {
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db_, scan_id_);
  if (!writer) return fail(std::move(writer.error()));
  writer_.emplace(std::move(*writer));

  std::uint64_t rows = 0;
  std::vector<db::ScanFileRow> batch_rows;  // views into the batch, for one insert_all
  while (std::unique_ptr<ScannedFileBuffer> batch = queue_.pop()) {
    batch_rows.clear();
    (void)batch->for_each([&](const BufferedFile& file) {
      batch_rows.push_back(file_row(file));
      return Ok();
    });
    if (Status added = writer_->add_files(batch_rows); !added) return fail(std::move(added.error()));
    rows += batch->size();
    if (options_.on_rows_inserted) options_.on_rows_inserted(rows);
    queue_.recycle(std::move(batch));
  }
}

void ScanStore::stop_thread() {
  if (thread_.joinable()) thread_.join();
}

void ScanStore::discard() {
  writer_.reset();  // rolls back
  db_.reset();
  if (!private_renamed_) remove_database_file(private_path_);
  private_claim_.reset();
  done_ = true;
}

void ScanStore::abandon() {
  if (done_) return;
  queue_.abandon();
  stop_thread();
  discard();
}

Status ScanStore::finish(const db::ScanRow& scan) {
  if (done_) return Err("Commit error: {}", "the scan is no longer open");
  queue_.close();
  stop_thread();
  if (error_ || !writer_) {
    discard();
    return Err(error_.value_or("Transaction error: the scan was abandoned"));
  }
  Status committed = writer_->commit(scan);
  writer_.reset();
  if (!committed) {
    discard();
    return committed;
  }
  // A staging file never becomes the drive's database, even should the drive's
  // file have gone meanwhile: the copy then creates it.
  Status stored = staging_ || exists_or_unknown(final_path_) ? copy_into_existing(scan.total_files)
                                                             : put_in_place(scan.total_files);
  discard();  // closes; removes the private file unless it was renamed
  return stored;
}

Status ScanStore::put_in_place(std::uint64_t files) {
  // The rows are all in the file now: the disk starts on them while the
  // indexes are built, so the sync below waits only for what is left (a hint).
  (void)::sync_file_range(private_claim_.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  (void)db_->execute(fmt::format("PRAGMA threads = {}", index_sort_threads()));  // only a hint
  if (Status indexed = db_->execute_batch(std::string("BEGIN;") + db::kProfileIndexes + "COMMIT;"); !indexed) {
    return Err("Commit error: {}", indexed.error());
  }
  db_.reset();  // committed: the private file is complete and its journal was never on disk
  if (::fsync(private_claim_.fd()) != 0) return Err("Commit error: {}", os_error_text(errno));
  fs::PosixFileSystem& file_system = fs::PosixFileSystem::instance();
  fs::FsStatus renamed = fs::rename_without_replacing(file_system, private_path_, final_path_);
  if (renamed) {
    private_renamed_ = true;
    // The rename is what makes the scan visible; make it durable like a
    // commit. Should the sync fail, the scan is stored all the same.
    (void)file_system.sync_folder(final_path_.parent_path());
    return Ok();
  }
  // Another command created the drive's database meanwhile.
  if (renamed.error_code() == EEXIST) return copy_into_existing(files);
  return Err("Commit error: {}", renamed.error().text);
}

// The committed private database is copied into the drive's in one
// transaction; this is the only time the scan writes to the drive's file.
Status ScanStore::copy_into_existing(std::uint64_t files) {
  Result<db::Connection> db = db::open_profile_db_file(final_path_);
  if (!db) return Err(std::move(db.error()));
  db::size_cache_for_rows(*db, files);
  {
    Result<db::Statement> attach = db->prepare("ATTACH DATABASE ?1 AS new_scan");
    if (!attach) return Err("Transaction error: {}", attach.error());
    if (Status bound = attach->bind_text(1, private_path_.native()); !bound) {
      return Err("Transaction error: {}", bound.error());
    }
    if (Status attached = attach->run(); !attached) return Err("Transaction error: {}", attached.error());
  }
  {
    Result<db::Transaction> transaction = db::Transaction::begin(*db);
    if (!transaction) return Err("Transaction error: {}", transaction.error());
    if (Status scans =
            db->execute(fmt::format("INSERT INTO main.scans ({0}) SELECT {0} FROM new_scan.scans", kScanColumns));
        !scans) {
      return Err("Failed to save scan: {}", scans.error());
    }
    if (Status rows = db->execute(fmt::format(
            "INSERT INTO main.media_files ({0}) SELECT {0} FROM new_scan.media_files ORDER BY rowid", kFileColumns));
        !rows) {
      return Err("Insert error: {}", rows.error());
    }
    if (Status committed = transaction->commit(); !committed) return Err("Commit error: {}", committed.error());
  }
  (void)db->execute("DETACH DATABASE new_scan");
  return Ok();
}

}  // namespace velmaris::scanner
