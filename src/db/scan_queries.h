#pragma once

// The queries on one drive's scans. Each opens the drive's database through
// open_profile_db (creating it, empty, for a drive never scanned) and fails
// first with that function's texts, unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/scan_profile.h"

namespace velmaris {

// One line of list_scans.
struct ScanListEntry {
  std::string id;
  std::string drive_name;
  std::string drive_path;
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::string scanned_at;
};
VELMARIS_RECORD(ScanListEntry, id, drive_name, drive_path, total_files, total_size_bytes, scanned_at);

}  // namespace velmaris

namespace velmaris::db {

// Every scan of the drive, newest first (by scanned_at, ties to the row
// inserted last). Fails with "Query error: {}" when the query cannot be
// compiled, "Row error: {}" at the first row that cannot be read or step
// that fails (no list then).
[[nodiscard]] Result<std::vector<ScanListEntry>> list_scans(std::string_view drive_name);

// One scan's summary, db_path empty. Any failure of the query, including a
// scan id that does not exist ("Query returned no rows") and a row that breaks
// the reading rules, gives "Profile not found: {}".
[[nodiscard]] Result<ScanProfile> load_profile(std::string_view scan_id, std::string_view drive_name);

// Deletes the scan's media_files rows, then its scans row, in one
// transaction: a failure leaves both. Replies "Deleted scan {scan_id} from
// {drive_name}", also for a scan id that does not exist. Fails with
// "Failed to delete files: {}" (the transaction cannot begin, or the file
// rows cannot be deleted) or "Failed to delete scan: {}" (the scan row cannot
// be deleted, or the commit fails); nothing is deleted in either case.
[[nodiscard]] Result<std::string> delete_scan(std::string_view scan_id, std::string_view drive_name);

}  // namespace velmaris::db
