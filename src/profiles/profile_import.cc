#include "profiles/profile_import.h"

#include <fmt/format.h>

#include <cstdint>
#include <utility>

#include "core/fs/posix_file_system.h"
#include "db/media_file_insert.h"
#include "db/profile_db.h"
#include "db/scan_row.h"
#include "db/sqlite_transaction.h"
#include "profiles/exported_profile_reader.h"

namespace velmaris::profiles {
namespace {

// In batches: one DELETE of every row would first gather all their row ids
// in memory, so the memory of a repeated import would grow with the scan.
constexpr const char* kDeleteEarlierFiles =
    "DELETE FROM media_files WHERE rowid IN (SELECT rowid FROM media_files WHERE scan_id = ?1 LIMIT 10000)";

// The page cache of the import's connection: the random keys of the id,
// filename and artist indexes touch pages all over the file, and the
// engine's default (2 MiB) spills them back and forth. A fixed size keeps the
// import's memory the same for any number of files.
constexpr const char* kCachePragma = "PRAGMA cache_size = -16384";  // KiB

constexpr const char* kChangedText = "the file changed while it was being imported";

std::string read_failure_text(ProfileReadError&& error) {
  switch (error.kind) {
    case ProfileReadError::Kind::kRead:
      return fmt::format("Read error: {}", error.text);
    case ProfileReadError::Kind::kParse:
      return fmt::format("Parse error: {}", error.text);
    case ProfileReadError::Kind::kRejected:
      break;
  }
  return std::move(error.text);
}

db::ScanRow imported_scan_row(const ExportedProfileHeader& header, std::string drive_name) {
  db::ScanRow row;
  row.drive_name = std::move(drive_name);
  row.drive_path = "imported";
  row.total_files = header.total_files;
  row.total_size_bytes = header.total_size_bytes;
  row.karaoke_count = header.karaoke_count;
  row.music_video_count = header.music_video_count;
  row.audio_count = header.audio_count;
  row.scanned_at = header.scanned_at;
  return row;
}

// Removes the file rows an earlier import of the scan stored, and writes the
// scan's row (replacing an earlier one).
Status write_scan_row(db::Connection& db, const ExportedProfileHeader& header, const std::string& drive_name) {
  Result<db::Statement> remove = db.prepare(kDeleteEarlierFiles);
  if (!remove) return Err(std::move(remove.error()));
  if (Status bound = remove->bind_text(1, header.scan_id); !bound) return bound;
  do {
    if (Status removed = remove->run(); !removed) return removed;
    remove->reset();
  } while (db.changes() > 0);
  return db::insert_scan_row(db, header.scan_id, imported_scan_row(header, drive_name), db::OnExistingScan::kReplace);
}

}  // namespace

Result<std::string> import_drive_profile(std::string_view file_path, fs::FileSystem& file_system) {
  const std::filesystem::path file(file_path);

  // First read: the whole document checked, its header kept.
  auto checked = read_exported_profile(file_system, file, [](ExportedFile&&) { return Ok(); });
  if (!checked) return Err(read_failure_text(std::move(checked.error())));
  const ExportedProfileHeader& header = checked->header;

  const std::string drive_name = header.drive_name + " (imported)";
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(std::move(db.error()));
  (void)db->execute(kCachePragma);  // only a hint

  Result<db::Transaction> transaction = db::Transaction::begin(*db);
  if (!transaction) return Err("Tx error: {}", transaction.error());
  if (Status written = write_scan_row(*db, header, drive_name); !written) {
    return Err("Insert error: {}", written.error());
  }
  Result<db::MediaFileInsert> insert = db::MediaFileInsert::prepare(*db, header.scan_id);
  if (!insert) return Err("Prepare error: {}", insert.error());

  // Second read: the rows, as they come.
  auto stored = read_exported_profile(file_system, file, [&](ExportedFile&& exported) -> Status {
    // A size the database cannot hold: that file is left out.
    if (exported.size_bytes > db::kLargestStorableSize) return Ok();
    db::ScanFileRow row;
    row.filename = exported.filename;
    row.extension = exported.extension;
    row.size_bytes = exported.size_bytes;
    row.media_type = exported.media_type;
    row.artist = exported.artist;
    row.title = exported.title;
    row.brand = exported.brand;
    if (Status inserted = insert->insert(row); !inserted) return Err("Insert error: {}", inserted.error());
    return Ok();
  });
  if (!stored) return Err(read_failure_text(std::move(stored.error())));
  if (stored->header != header || stored->file_count != checked->file_count) {
    return Err("Read error: {}", kChangedText);
  }

  if (Status committed = transaction->commit(); !committed) return Err("Commit error: {}", committed.error());
  // The export's record count, also when some were left out.
  return fmt::format("Imported {} files from {}", checked->file_count, header.drive_name);
}

Result<std::string> import_drive_profile(std::string_view file_path) {
  return import_drive_profile(file_path, fs::PosixFileSystem::instance());
}

}  // namespace velmaris::profiles
