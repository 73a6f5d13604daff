/*
 * Holds the commands that list, load and delete the scans of one drive. Each command opens its own
 * connection with open_profile_db and reports errors with a prefix of its own. delete_scan removes
 * a scan's files and its scans row in one transaction. Before that, it sizes the cache from the
 * row's recorded file count.
 */
#include "db/scan_queries.h"

#include <fmt/format.h>

#include "db/profile_db.h"
#include "db/sqlite_transaction.h"

namespace velmaris::db {
namespace {

// Column indexes follow the SELECT in list_scans. The first column that fails ends the read.
Result<ScanListEntry> read_scan_list_entry(const Statement& row) {
  ScanListEntry entry;
  Result<std::string> id = row.text(0);
  if (!id) return Err(id.error());
  Result<std::string> drive_name = row.text(1);
  if (!drive_name) return Err(drive_name.error());
  Result<std::string> drive_path = row.text(2);
  if (!drive_path) return Err(drive_path.error());
  Result<std::uint64_t> total_files = row.uint64(3);
  if (!total_files) return Err(total_files.error());
  Result<std::uint64_t> total_size_bytes = row.uint64(4);
  if (!total_size_bytes) return Err(total_size_bytes.error());
  Result<std::string> scanned_at = row.text(5);
  if (!scanned_at) return Err(scanned_at.error());
  return ScanListEntry{std::move(*id), std::move(*drive_name), std::move(*drive_path),
                       *total_files,   *total_size_bytes,      std::move(*scanned_at)};
}

// The file count the scan's row records, 0 when it cannot be read: only a
// hint for the cache.
std::uint64_t recorded_files(Connection& db, std::string_view scan_id) {
  Result<Statement> query = db.prepare("SELECT total_files FROM scans WHERE id = ?1");
  // A failed prepare, bind or step, or a missing row, all give 0.
  if (!query || !query->bind_text(1, scan_id) || !query->step_to_row()) return 0;
  return query->uint64(0).value_or(0);
}

}  // namespace

Result<std::vector<ScanListEntry>> list_scans(std::string_view drive_name) {
  Result<Connection> db = open_profile_db(drive_name);
  if (!db) return Err(db.error());
  Result<Statement> query = db->prepare(
      "SELECT id, drive_name, drive_path, total_files, total_size_bytes, scanned_at FROM scans "
      "ORDER BY scanned_at DESC, rowid DESC");
  if (!query) return Err("Query error: {}", query.error());
  Result<std::vector<ScanListEntry>> scans = read_rows(*query, read_scan_list_entry);
  if (!scans) return Err("Row error: {}", scans.error());
  return scans;
}

Result<ScanProfile> load_profile(std::string_view scan_id, std::string_view drive_name) {
  Result<Connection> db = open_profile_db(drive_name);
  if (!db) return Err(db.error());
  Result<ScanProfile> profile = select_scan_profile(*db, scan_id);
  if (!profile) return Err("Profile not found: {}", profile.error());
  return profile;
}

Result<std::string> delete_scan(std::string_view scan_id, std::string_view drive_name) {
  Result<Connection> db = open_profile_db(drive_name);
  if (!db) return Err(db.error());
  // Runs before the transaction starts. An unreadable or missing row gives 0 as the hint, and the
  // deletes still run.
  size_cache_for_rows(*db, recorded_files(*db, scan_id));
  // Both deletions or neither: a scan row never loses its files while it stays.
  Result<Transaction> transaction = Transaction::begin(*db);
  if (!transaction) return Err("Failed to delete files: {}", transaction.error());
  {
    // Files are deleted before the scan row, inside the same transaction.
    Result<Statement> files = db->prepare("DELETE FROM media_files WHERE scan_id = ?1");
    if (!files) return Err("Failed to delete files: {}", files.error());
    Status deleted = files->bind_text(1, scan_id);
    if (deleted) deleted = files->run();
    if (!deleted) return Err("Failed to delete files: {}", deleted.error());
  }
  {
    Result<Statement> scan = db->prepare("DELETE FROM scans WHERE id = ?1");
    if (!scan) return Err("Failed to delete scan: {}", scan.error());
    Status deleted = scan->bind_text(1, scan_id);
    if (deleted) deleted = scan->run();
    if (!deleted) return Err("Failed to delete scan: {}", deleted.error());
  }
  // The success message is only built after the commit succeeds. An unknown id deletes nothing and
  // still reports success.
  if (auto committed = transaction->commit(); !committed) return Err("Failed to delete scan: {}", committed.error());
  return fmt::format("Deleted scan {} from {}", scan_id, drive_name);
}

}  // namespace velmaris::db
