#pragma once

// Reading one scan for the comparisons: its summary row and its files. Every
// reader works on a connection the calling command opened with
// open_profile_db for the drive concerned; none opens or closes one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/scan_profile.h"
#include "db/sqlite_connection.h"

namespace velmaris {

// One file of a scan as the comparisons see it; it travels in their results
// and comes back from the page inside a ComparisonResult.
struct FileEntry {
  std::string filename;
  std::string extension;  // as stored, without its dot
  std::uint64_t size_bytes = 0;
  std::string media_type;
  std::string path;
};
VELMARIS_RECORD(FileEntry, filename, extension, size_bytes, media_type, path);

}  // namespace velmaris

namespace velmaris::db {

// The scan's scans row, db_path empty. Every failure (the statement, no row
// with this id, a column that does not read as its type) is
// "Scan not found: {}" with the engine's or the reader's text; an unknown id
// gives "Scan not found: Query returned no rows".
[[nodiscard]] Result<ScanProfile> load_scan_summary(Connection& db, std::string_view scan_id);

// Every file of the scan (corrupt ones too, no other scan's), in the order the
// query returns them. "Query error: {}" when the statement cannot be prepared
// or bound, "Row error: {}" when a step fails or a column does not read (text
// columns valid UTF-8 TEXT, size_bytes an INTEGER >= 0); never a partial list.
[[nodiscard]] Result<std::vector<FileEntry>> load_scan_files(Connection& db, std::string_view scan_id);

// One file row while a cursor stands on it. The views point into the engine's
// row and are valid only until the cursor moves.
struct FileEntryView {
  std::int64_t rowid = 0;
  std::string_view filename;
  std::string_view extension;
  std::uint64_t size_bytes = 0;
  std::string_view media_type;
  std::string_view path;

  FileEntry to_entry() const;
};

// The rows of load_scan_files one at a time, in the same order and with the
// same reading rules and texts, for readers that keep less than every entry.
class ScanFileCursor {
 public:
  // "Query error: {}".
  [[nodiscard]] static Result<ScanFileCursor> open(Connection& db, std::string_view scan_id);

  // The next row, nullopt after the last. "Row error: {}"; after an error the
  // cursor must not be used again.
  [[nodiscard]] Result<std::optional<FileEntryView>> next();

 private:
  explicit ScanFileCursor(Statement query) : query_(std::move(query)) {}

  Statement query_;
};

// Calls `visit(const FileEntryView&)` for every row of load_scan_files, in
// its order, with its texts on failure. Rows visited before a failure have
// been visited: callers drop what they built from them.
template <class Visit>
[[nodiscard]] Status for_each_scan_file(Connection& db, std::string_view scan_id, Visit&& visit) {
  Result<ScanFileCursor> cursor = ScanFileCursor::open(db, scan_id);
  if (!cursor) return Err(std::move(cursor.error()));
  while (true) {
    Result<std::optional<FileEntryView>> row = cursor->next();
    if (!row) return Err(std::move(row.error()));
    if (!*row) return Ok();
    visit(**row);
  }
}

// One file row as a comparison counts it: its name, extension and path,
// each checked to be TEXT but not as UTF-8 (they are compared as bytes; what
// a comparison shows of them it checks with check_utf8, and its listed
// entries are read again by ScanFileFetcher, which checks everything). The
// views point into the engine's row and are valid only until the cursor
// moves.
struct FileKeyView {
  std::string_view filename;
  std::string_view extension;
  std::string_view path;
};

// The rows of load_scan_files in the same order, reading only the columns of
// FileKeyView.
class ScanKeyCursor {
 public:
  enum class Column { kFilename = 0, kExtension = 1, kPath = 2 };

  // "Query error: {}".
  [[nodiscard]] static Result<ScanKeyCursor> open(Connection& db, std::string_view scan_id);

  // The next row, nullopt after the last. "Row error: {}" when a step fails
  // or a column is not TEXT; after an error the cursor must not be used
  // again.
  [[nodiscard]] Result<std::optional<FileKeyView>> next();

  // "Row error: Invalid UTF-8 text at index: {}, name: {}" when the current
  // row's `column` is not valid UTF-8.
  [[nodiscard]] Status check_utf8(Column column) const;

 private:
  explicit ScanKeyCursor(Statement query) : query_(std::move(query)) {}

  Statement query_;
};

// The rowids of the scan's rows at the given places of load order (0 the
// first row; `places` ascending), for a reader that kept places instead of
// rowids. A place past the last row gives no rowid, so the list can be
// shorter. Within one read transaction the rows and their order are those
// the cursors saw. "Query error: {}", "Row error: {}".
[[nodiscard]] Result<std::vector<std::int64_t>> scan_rowids_at(Connection& db, std::string_view scan_id,
                                                               const std::vector<std::size_t>& places);

// Single rows of one scan read again by the rowid a cursor gave, for the few
// entries a comparison lists after it has counted them all.
class ScanFileFetcher {
 public:
  // "Query error: {}".
  [[nodiscard]] static Result<ScanFileFetcher> open(Connection& db, std::string_view scan_id);

  // The row, or nullopt when the scan holds no row with that rowid (any more).
  // "Row error: {}".
  [[nodiscard]] Result<std::optional<FileEntry>> fetch(std::int64_t rowid);

 private:
  explicit ScanFileFetcher(Statement query) : query_(std::move(query)) {}

  Statement query_;
};

// How many file rows a reader may expect of the scan, to reserve room for
// them: its total_files, at most kMostReservedEntries (a count from an
// imported file is not trusted with more).
inline constexpr std::uint64_t kMostReservedEntries = 4'000'000;
inline constexpr std::size_t kTypicalNameBytes = 64;
std::size_t expected_entries(const ScanProfile& scan);

// The six per-type counts of a scans row, in the order of the comparisons'
// type rows: karaoke, music video, audio, visual, other, corrupt.
inline constexpr std::size_t kTypeRowCount = 6;
std::array<std::uint64_t, kTypeRowCount> type_counts(const ScanProfile& scan);

}  // namespace velmaris::db
