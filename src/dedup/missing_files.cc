/*
 * Lists the file rows of a stored scan whose paths no longer exist. detect_missing_files first
 * reads the scan's own row for its timestamp and stored total. It then reads every file row
 * through read_scan_rows, with read_file_row as the mapper. Only after that does it test each
 * stored path with one stat through the given file system.
 */
#include "dedup/missing_files.h"

#include <utility>

#include "db/profile_db.h"
#include "dedup/scan_rows.h"

namespace velmaris::dedup {
namespace {

constexpr std::string_view kScanFiles =
    "SELECT filename, path, size_bytes, media_type FROM media_files WHERE scan_id = ?1";

// Any column that cannot be read yields an error, which read_scan_rows treats as a row to skip, so
// such a file is counted nowhere.
Result<MissingFile> read_file_row(const db::Statement& row) {
  Result<std::string> filename = row.text(0);
  if (!filename) return Err(filename.error());
  Result<std::string> path = row.text(1);
  if (!path) return Err(path.error());
  Result<std::uint64_t> size = row.uint64(2);
  if (!size) return Err(size.error());
  Result<std::string> media_type = row.text(3);
  if (!media_type) return Err(media_type.error());
  return MissingFile{std::move(*filename), std::move(*path), *size, std::move(*media_type)};
}

}  // namespace

Result<MissingFilesReport> detect_missing_files(fs::FileSystem& file_system, std::string_view scan_id,
                                                std::string_view drive_name) {
  MissingFilesReport report;
  report.drive_name = drive_name;
  report.scan_id = scan_id;
  // Declared outside the block so the rows outlive the connection that read them.
  Result<std::vector<MissingFile>> files;
  {
    Result<db::Connection> database = db::open_profile_db(drive_name);
    if (!database) return Err(database.error());

    Result<db::Statement> scan = database->prepare("SELECT scanned_at, total_files FROM scans WHERE id = ?1");
    if (!scan) return Err("Scan not found: {}", scan.error());
    if (Status bound = scan->bind_text(1, scan_id); !bound) return Err("Scan not found: {}", bound.error());
    if (Status found = scan->step_to_row(); !found) return Err("Scan not found: {}", found.error());
    Result<std::string> scanned_at = scan->text(0);
    if (!scanned_at) return Err("Scan not found: {}", scanned_at.error());
    Result<std::uint64_t> total_files = scan->uint64(1);
    if (!total_files) return Err("Scan not found: {}", total_files.error());
    report.scanned_at = std::move(*scanned_at);
    report.total_in_scan = *total_files;

    files = read_scan_rows(*database, kScanFiles, scan_id, &read_file_row);
  }  // every row is read, and the database closed, before the first check
  if (!files) return Err(files.error());

  for (MissingFile& file : *files) {
    if (file_system.stat(file.original_path)) {
      ++report.still_present;
    } else {
      // A missing file is moved out of the row list into the report; a present one only raises the
      // count.
      report.missing.push_back(std::move(file));
    }
  }
  return report;
}

}  // namespace velmaris::dedup
