/*
 * Computes a drive's space report over one profile-database connection in a fixed order. The
 * scan's total comes first, because every list's percentages divide by it. Next come the type and
 * extension groupings and the largest files. The per-folder totals come last, since they need the
 * scan's drive path to strip from each stored path. Each list comes from a statement bound to the
 * scan id and read by for_each_row: an unreadable row is dropped, but a failed step ends the whole
 * analysis.
 */
#include "space/space_analysis.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "db/profile_db.h"
#include "db/sqlite_statement.h"

namespace velmaris::space {
namespace {

// COALESCE is needed because SUM over no rows is NULL; with it an unknown scan reads as a total of
// 0.
constexpr const char* kTotalQuery = "SELECT COALESCE(SUM(size_bytes), 0) FROM media_files WHERE scan_id = ?1";
constexpr const char* kByTypeQuery =
    "SELECT media_type, SUM(size_bytes), COUNT(*) FROM media_files WHERE scan_id = ?1 GROUP BY media_type "
    "ORDER BY SUM(size_bytes) DESC";
// The LIMIT is applied in SQL, so rows dropped later for a NULL extension can leave fewer than 20
// entries.
constexpr const char* kByExtensionQuery =
    "SELECT extension, SUM(size_bytes), COUNT(*) FROM media_files WHERE scan_id = ?1 GROUP BY extension "
    "ORDER BY SUM(size_bytes) DESC LIMIT 20";
constexpr const char* kLargestFilesQuery =
    "SELECT filename, path, size_bytes, media_type FROM media_files WHERE scan_id = ?1 "
    "ORDER BY size_bytes DESC LIMIT 25";
constexpr const char* kDrivePathQuery = "SELECT drive_path FROM scans WHERE id = ?1";
constexpr const char* kFolderRowsQuery = "SELECT path, size_bytes FROM media_files WHERE scan_id = ?1";

// Division first, then the factor: 100 / 300 * 100 is 33.33333333333333.
double percentage_of(std::uint64_t size, std::uint64_t total) {
  // A zero total, as for a scan with no files, gives 0 rather than a division by zero.
  if (total == 0) return 0;
  return static_cast<double>(size) / static_cast<double>(total) * 100.0;
}

// Every query here takes the scan id as its one parameter ?1. Failures to prepare and failures to
// bind both become "Query error".
Result<db::Statement> prepare_for_scan(db::Connection& database, const char* sql, std::string_view scan_id) {
  Result<db::Statement> query = database.prepare(sql);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  return query;
}

// Steps through every row, handing each to `read_row`; a row it cannot read
// is its own business (skipped). A failed step fails the whole list.
template <class ReadRow>
Status for_each_row(db::Statement& query, ReadRow&& read_row) {
  while (true) {
    Result<bool> row = query.step();
    if (!row) return Err("Row error: {}", row.error());
    if (!*row) return Ok();
    // `read_row` returns nothing, so it cannot stop the loop; only the step result ends it.
    read_row(query);
  }
}

Result<std::vector<SpaceEntry>> read_entries(db::Connection& database, const char* sql, std::string_view scan_id,
                                             std::uint64_t total) {
  Result<db::Statement> query = prepare_for_scan(database, sql, scan_id);
  if (!query) return Err(std::move(query.error()));
  std::vector<SpaceEntry> entries;
  Status stepped = for_each_row(*query, [&](const db::Statement& row) {
    Result<std::string> name = row.text(0);
    Result<std::uint64_t> size = row.uint64(1);
    Result<std::uint64_t> count = row.uint64(2);
    // All three values are read before the check, so a NULL name (such as the group of files with
    // no media type) or a negative size skips the entry.
    if (!name || !size || !count) return;
    entries.push_back(SpaceEntry{std::move(*name), *size, *count, percentage_of(*size, total)});
  });
  if (!stepped) return Err(std::move(stepped.error()));
  return entries;
}

Result<std::vector<LargeFile>> read_largest_files(db::Connection& database, std::string_view scan_id) {
  Result<db::Statement> query = prepare_for_scan(database, kLargestFilesQuery, scan_id);
  if (!query) return Err(std::move(query.error()));
  std::vector<LargeFile> files;
  Status stepped = for_each_row(*query, [&](const db::Statement& row) {
    Result<std::string> filename = row.text(0);
    Result<std::string> path = row.text(1);
    Result<std::uint64_t> size = row.uint64(2);
    Result<std::string> media_type = row.text(3);
    if (!filename || !path || !size || !media_type) return;
    files.push_back(LargeFile{std::move(*filename), std::move(*path), *size, std::move(*media_type)});
  });
  if (!stepped) return Err(std::move(stepped.error()));
  return files;
}

// Any failure, a missing scan row included, gives the empty drive path.
std::string read_drive_path(db::Connection& database, std::string_view scan_id) {
  Result<db::Statement> query = database.prepare(kDrivePathQuery);
  // Any failure here is silent. The analysis then goes on with an empty drive path, and
  // top_level_key keys on the first piece of the full stored path.
  if (!query || !query->bind_text(1, scan_id) || !query->step_to_row()) return {};
  Result<std::string> path = query->text(0);
  return path ? std::move(*path) : std::string();
}

struct FolderTotals {
  std::uint64_t size_bytes = 0;
  std::uint64_t file_count = 0;
};

// Keys looked up by view, so that a row's key is copied only when it is new.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// One pass over the scan's rows into a map of top-level keys: memory grows
// with the number of top-level folders, never with the number of files.
Result<std::vector<SpaceEntry>> read_folders(db::Connection& database, std::string_view scan_id,
                                             std::string_view drive_path, std::uint64_t total) {
  Result<db::Statement> query = prepare_for_scan(database, kFolderRowsQuery, scan_id);
  if (!query) return Err(std::move(query.error()));
  // The transparent KeyHash together with std::equal_to<> lets find() take the string_view key, so
  // a file in a known folder costs no allocation.
  std::unordered_map<std::string, FolderTotals, KeyHash, std::equal_to<>> folders;
  Status stepped = for_each_row(*query, [&](const db::Statement& row) {
    Result<std::uint64_t> size = row.uint64(1);
    if (!size) return;
    Result<std::string_view> path = row.text_view(0);
    if (!path) return;
    const std::string_view key = top_level_key(*path, drive_path);
    auto found = folders.find(key);
    // The key views the row's text, so a new map entry gets its own std::string copy.
    if (found == folders.end()) found = folders.emplace(std::string(key), FolderTotals{}).first;
    found->second.size_bytes += *size;
    found->second.file_count += 1;
  });
  if (!stepped) return Err(std::move(stepped.error()));
  std::vector<SpaceEntry> entries;
  entries.reserve(folders.size());
  for (auto& [name, totals] : folders) {
    entries.push_back(SpaceEntry{name, totals.size_bytes, totals.file_count, percentage_of(totals.size_bytes, total)});
  }
  // Equal sizes keep the unordered_map's iteration order, which is unspecified, so ties may appear
  // in any order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SpaceEntry& a, const SpaceEntry& b) { return a.size_bytes > b.size_bytes; });
  return entries;
}

}  // namespace

std::string_view top_level_key(std::string_view path, std::string_view drive_path) {
  std::string_view relative = path;
  // Example with drive path "/mnt/usb": "/mnt/usb/Music/a.mp3" leaves "/Music/a.mp3", whose first
  // piece "Music" is followed by "a.mp3", so the key is "Music".
  if (relative.starts_with(drive_path)) relative.remove_prefix(drive_path.size());
  // The first non-empty piece, and whether another non-empty piece follows it.
  std::size_t start = relative.find_first_not_of('/');
  if (start == std::string_view::npos) return kRootEntry;
  std::size_t end = relative.find('/', start);
  // A piece with nothing after its slash counts as the file itself. "/mnt/usb/a.mp3" and
  // "/mnt/usb/Music/" (relative "/a.mp3" and "/Music/") both give the root entry.
  if (end == std::string_view::npos || relative.find_first_not_of('/', end) == std::string_view::npos) {
    return kRootEntry;
  }
  // The returned view points into `path`, so it is valid only as long as the caller's text is.
  return relative.substr(start, end - start);
}

Result<SpaceAnalysis> analyze_drive_space(std::string_view scan_id, std::string_view drive_name) {
  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(std::move(database.error()));

  SpaceAnalysis analysis;
  analysis.drive_name = std::string(drive_name);
  {
    Result<db::Statement> query = prepare_for_scan(*database, kTotalQuery, scan_id);
    if (!query) return Err(std::move(query.error()));
    // The aggregate always yields one row; failing to get it is reported as a query error, not a
    // row error.
    if (Status row = query->step_to_row(); !row) return Err("Query error: {}", row.error());
    Result<std::uint64_t> total = query->uint64(0);
    if (!total) return Err("Query error: {}", total.error());
    analysis.total_size_bytes = *total;
  }
  const std::uint64_t total = analysis.total_size_bytes;

  Result<std::vector<SpaceEntry>> by_type = read_entries(*database, kByTypeQuery, scan_id, total);
  if (!by_type) return Err(std::move(by_type.error()));
  analysis.by_type = std::move(*by_type);

  Result<std::vector<SpaceEntry>> by_extension = read_entries(*database, kByExtensionQuery, scan_id, total);
  if (!by_extension) return Err(std::move(by_extension.error()));
  analysis.by_extension = std::move(*by_extension);

  Result<std::vector<LargeFile>> largest = read_largest_files(*database, scan_id);
  if (!largest) return Err(std::move(largest.error()));
  analysis.largest_files = std::move(*largest);

  const std::string drive_path = read_drive_path(*database, scan_id);
  Result<std::vector<SpaceEntry>> by_folder = read_folders(*database, scan_id, drive_path, total);
  if (!by_folder) return Err(std::move(by_folder.error()));
  analysis.by_folder = std::move(*by_folder);
  return analysis;
}

}  // namespace velmaris::space
