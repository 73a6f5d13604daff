#include "scanner/scan/scan_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "core/fs/posix_file_system.h"
#include "core/fs/rename_without_replacing.h"
#include "core/uuid.h"
#include "db/profile_db.h"
#include "db/sqlite_transaction.h"
#include "scanner/scan/private_database.h"

namespace velmaris::scanner {
namespace {

namespace stdfs = std::filesystem;

constexpr std::uint64_t kEarlyStartFiles = 20'000;
constexpr std::uint64_t kEarlyStartFilesPerSecond = 50'000;

// The page cache of the scan's connection while it writes (the engine's
// default is 2 MiB): the random keys of the filename and artist indexes
// touch pages all over the file, and with a small cache every insert spills
// pages and reads them back. 64 bytes per file, between 16 and 128 MiB: a
// million files get 64 MiB. Raised as the rows come; connection-local,
// nothing is stored in the file.
std::uint64_t cache_kib_for(std::uint64_t files) {
  return std::clamp<std::uint64_t>(files * 64 / 1024, 16 * 1024, 128 * 1024);
}

void set_cache(db::Connection& db, std::uint64_t kib) {
  // Only a hint: a connection that refuses it stores the scan all the same.
  (void)db.execute(fmt::format("PRAGMA cache_size = -{}", kib));
}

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

constexpr const char* kScanColumns =
    "id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, music_video_count, audio_count, "
    "visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at";
constexpr const char* kFileColumns =
    "id, scan_id, filename, path, extension, size_bytes, media_type, artist, title, brand, is_corrupt, "
    "content_tag";

}  // namespace

bool starts_early_by_default(std::uint64_t files_walked, std::chrono::steady_clock::duration walked) {
  if (files_walked < kEarlyStartFiles) return false;
  // files / seconds >= rate, without dividing by a zero duration.
  const auto at_rate = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(static_cast<double>(files_walked) / kEarlyStartFilesPerSecond));
  return walked <= at_rate;
}

Result<std::unique_ptr<ScanStore>> ScanStore::open(std::string_view drive_name, ScanStoreOptions options) {
  const stdfs::path folder = db::profiles_dir();
  stdfs::path final_path = folder / db::database_file_name(drive_name);
  std::string scan_id = new_uuid_v4();
  std::optional<stdfs::path> private_path;
  fs::File private_claim;
  if (!exists_or_unknown(final_path)) {
    // Files of scans that died with their process go first; then this scan's
    // own, held locked until the store is done.
    remove_abandoned_private_databases(folder);
    private_path = private_database_path(folder, scan_id);
    Result<fs::File> claim = claim_private_database(*private_path);
    if (!claim) return Err("Failed to open database: {}", claim.error());
    private_claim = std::move(*claim);
  }

  Result<db::Connection> db = db::open_profile_db_file(private_path ? *private_path : final_path);
  if (!db) {
    if (private_path) remove_database_file(*private_path);
    return Err(std::move(db.error()));
  }
  return std::make_unique<ScanStore>(Key(), std::move(*db), std::move(final_path), std::move(private_path),
                                     std::move(private_claim), std::move(scan_id), std::move(options));
}

ScanStore::ScanStore(Key, db::Connection db, stdfs::path final_path, std::optional<stdfs::path> private_path,
                     fs::File private_claim, std::string scan_id, ScanStoreOptions options)
    : db_(std::move(db)),
      final_path_(std::move(final_path)),
      private_path_(std::move(private_path)),
      private_claim_(std::move(private_claim)),
      scan_id_(std::move(scan_id)),
      options_(std::move(options)),
      queue_(options_.batch_bytes, [this](std::uint64_t files_walked) {
        // A private database is seen by nobody: its rows go in from the start.
        if (private_path_) return true;
        return options_.start_early && options_.start_early(files_walked, std::chrono::steady_clock::now() - opened_);
      }) {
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
  if (!queue_.wait_for_start()) return;
  std::uint64_t cache_kib = cache_kib_for(0);
  set_cache(*db_, cache_kib);
  Result<db::ScanWriter> writer = db::ScanWriter::begin(*db_, scan_id_);
  if (!writer) return fail(std::move(writer.error()));
  writer_.emplace(std::move(*writer));

  std::uint64_t rows = 0;
  while (std::unique_ptr<ScannedFileBuffer> batch = queue_.pop()) {
    Status added = batch->for_each([&](const BufferedFile& file) { return writer_->add_file(file_row(file)); });
    if (!added) return fail(std::move(added.error()));
    rows += batch->size();
    if (const std::uint64_t wanted = cache_kib_for(rows); wanted > cache_kib) {
      cache_kib = wanted;
      set_cache(*db_, cache_kib);
    }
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
  if (private_path_) remove_database_file(*private_path_);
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
  if (!private_path_) {
    db_.reset();
    done_ = true;
    return Ok();
  }
  Status placed = put_in_place();
  discard();  // closes; removes the private file unless it was renamed
  return placed;
}

Status ScanStore::put_in_place() {
  db_.reset();  // committed: the private file is complete and its journal gone
  fs::PosixFileSystem file_system;
  fs::FsStatus renamed = fs::rename_without_replacing(file_system, *private_path_, final_path_);
  if (renamed) {
    // The rename is what makes the scan visible; make it durable like a
    // commit. Should the sync fail, the scan is stored all the same.
    (void)file_system.sync_folder(final_path_.parent_path());
    return Ok();
  }
  if (renamed.error_code() == EEXIST) return copy_into_existing();
  return Err("Commit error: {}", renamed.error().text);
}

// Another command created the drive's database while the scan ran: the
// committed private database is copied into it in one transaction.
Status ScanStore::copy_into_existing() {
  Result<db::Connection> db = db::open_profile_db_file(final_path_);
  if (!db) return Err(std::move(db.error()));
  {
    Result<db::Statement> attach = db->prepare("ATTACH DATABASE ?1 AS new_scan");
    if (!attach) return Err("Transaction error: {}", attach.error());
    if (Status bound = attach->bind_text(1, private_path_->native()); !bound) {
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
    if (Status files = db->execute(fmt::format(
            "INSERT INTO main.media_files ({0}) SELECT {0} FROM new_scan.media_files ORDER BY rowid", kFileColumns));
        !files) {
      return Err("Insert error: {}", files.error());
    }
    if (Status committed = transaction->commit(); !committed) return Err("Commit error: {}", committed.error());
  }
  (void)db->execute("DETACH DATABASE new_scan");
  return Ok();
}

}  // namespace velmaris::scanner
