/*
 * Reads one scan's file rows from the media_files table for the comparisons. It offers a whole
 * list, a streaming cursor over all columns, a key-only cursor, a way to map places in load order
 * to rowids, and single-row re-reads by rowid. Every row reader goes through prepare_scan_rows, so
 * they all see the scan's rows in rowid order. The views a cursor returns point into the current
 * row. to_entry copies them into owned strings before the cursor steps again. The plain summary
 * helpers at the end only read a ScanProfile.
 */
#include "db/scan_loading.h"

#include <algorithm>
#include <utility>

namespace velmaris::db {
namespace {

// The columns of load_scan_files, then the rowid that lets a comparison read
// a row again.
constexpr const char* kFileColumns = "filename, extension, size_bytes, media_type, path, rowid";

// Column indexes 0 to 5 follow kFileColumns. Reading stops at the first column that fails, and the
// error passes through without a prefix, for the caller to add one.
Result<FileEntryView> read_view(const Statement& row) {
  FileEntryView view;
  Result<std::string_view> filename = row.text_view(0);
  if (!filename) return Err(std::move(filename.error()));
  Result<std::string_view> extension = row.text_view(1);
  if (!extension) return Err(std::move(extension.error()));
  Result<std::uint64_t> size_bytes = row.uint64(2);
  if (!size_bytes) return Err(std::move(size_bytes.error()));
  Result<std::string_view> media_type = row.text_view(3);
  if (!media_type) return Err(std::move(media_type.error()));
  Result<std::string_view> path = row.text_view(4);
  if (!path) return Err(std::move(path.error()));
  Result<std::int64_t> rowid = row.int64(5);
  if (!rowid) return Err(std::move(rowid.error()));
  return FileEntryView{*rowid, *filename, *extension, *size_bytes, *media_type, *path};
}

// Binds only ?1, the scan id. Any later parameter is left to the caller.
Result<Statement> prepare_bound(Connection& db, const std::string& sql, std::string_view scan_id) {
  Result<Statement> query = db.prepare(sql);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  return query;
}

}  // namespace

FileEntry FileEntryView::to_entry() const {
  return FileEntry{std::string(filename), std::string(extension), size_bytes, std::string(media_type),
                   std::string(path)};
}

// An unknown id gives "Scan not found: Query returned no rows".
Result<ScanProfile> load_scan_summary(Connection& db, std::string_view scan_id) {
  Result<ScanProfile> scan = select_scan_profile(db, scan_id);
  if (!scan) return Err("Scan not found: {}", scan.error());
  return scan;
}

Result<std::vector<FileEntry>> load_scan_files(Connection& db, std::string_view scan_id) {
  std::vector<FileEntry> files;
  // The whole list is built before anything is returned. On a row error the vector is dropped, so
  // a partial list never escapes.
  Status read = for_each_scan_file(db, scan_id, [&](const FileEntryView& file) { files.push_back(file.to_entry()); });
  if (!read) return Err(std::move(read.error()));
  return files;
}

namespace {

// Whether the scan holds more than half of the files its database records
// (by the scans rows' counts). Any failure answers false.
bool holds_most_rows(Connection& db, std::string_view scan_id) {
  // For example, a scan of 600 files among 1000 recorded in total gives 1200 > 1000, which is 1.
  // Any other result, or any failure, gives false, and the indexed plan is used.
  Result<Statement> query =
      db.prepare("SELECT (SELECT total_files FROM scans WHERE id = ?1) * 2 > (SELECT SUM(total_files) FROM scans)");
  if (!query || !query->bind_text(1, scan_id) || !query->step_to_row()) return false;
  Result<std::int64_t> most = query->int64(0);
  return most && *most == 1;
}

// `columns` of the scan's rows, in rowid order. "Query error: {}".
Result<Statement> prepare_scan_rows(Connection& db, std::string_view scan_id, const char* columns) {
  // Both plans give the scan's rows in rowid order: the scan_id index orders
  // its entries by scan id, then rowid. Walking the table saves a lookup per
  // row and wins when the scan is most of the table (a drive scanned once or
  // twice); otherwise the index skips the other scans' rows.
  const char* from = holds_most_rows(db, scan_id) ? " FROM media_files NOT INDEXED WHERE scan_id = ?1"
                                                  : " FROM media_files WHERE scan_id = ?1";
  // `from` starts with a space, so the concatenation reads "SELECT <columns> FROM ...".
  return prepare_bound(db, std::string("SELECT ") + columns + from, scan_id);
}

}  // namespace

Result<ScanFileCursor> ScanFileCursor::open(Connection& db, std::string_view scan_id) {
  Result<Statement> query = prepare_scan_rows(db, scan_id, kFileColumns);
  if (!query) return Err(std::move(query.error()));
  return ScanFileCursor(std::move(*query));
}

Result<ScanKeyCursor> ScanKeyCursor::open(Connection& db, std::string_view scan_id) {
  // Reads three columns, whose positions match the values of Column.
  Result<Statement> query = prepare_scan_rows(db, scan_id, "filename, extension, path");
  if (!query) return Err(std::move(query.error()));
  return ScanKeyCursor(std::move(*query));
}

Result<std::optional<FileKeyView>> ScanKeyCursor::next() {
  Result<bool> stepped = query_.step();
  if (!stepped) return Err("Row error: {}", stepped.error());
  if (!*stepped) return std::optional<FileKeyView>();
  // text_bytes is used here instead of text_view, so the UTF-8 check is left to check_utf8 for the
  // values a comparison shows.
  Result<std::string_view> filename = query_.text_bytes(static_cast<int>(Column::kFilename));
  if (!filename) return Err("Row error: {}", filename.error());
  Result<std::string_view> extension = query_.text_bytes(static_cast<int>(Column::kExtension));
  if (!extension) return Err("Row error: {}", extension.error());
  Result<std::string_view> path = query_.text_bytes(static_cast<int>(Column::kPath));
  if (!path) return Err("Row error: {}", path.error());
  return std::optional<FileKeyView>(FileKeyView{*filename, *extension, *path});
}

Status ScanKeyCursor::check_utf8(Column column) const {
  // The text is read only to check it, and is then discarded. It is valid only while the cursor
  // stays on this row.
  Result<std::string_view> text = query_.text_view(static_cast<int>(column));
  if (!text) return Err("Row error: {}", text.error());
  return Ok();
}

Result<std::optional<FileEntryView>> ScanFileCursor::next() {
  Result<bool> stepped = query_.step();
  if (!stepped) return Err("Row error: {}", stepped.error());
  if (!*stepped) return std::optional<FileEntryView>();
  Result<FileEntryView> view = read_view(query_);
  if (!view) return Err("Row error: {}", view.error());
  return std::optional<FileEntryView>(*view);
}

Result<std::vector<std::int64_t>> scan_rowids_at(Connection& db, std::string_view scan_id,
                                                 const std::vector<std::size_t>& places) {
  std::vector<std::int64_t> rowids;
  // With no places, nothing is prepared or stepped.
  if (places.empty()) return rowids;
  // The scan_id index holds every rowid of the scan in rowid order: the
  // order of prepare_scan_rows' plans, read without touching the rows.
  Result<Statement> query = prepare_bound(db, "SELECT rowid FROM media_files WHERE scan_id = ?1", scan_id);
  if (!query) return Err(std::move(query.error()));
  rowids.reserve(places.size());
  // Counts the rows stepped so far, and keeps counting across the wanted places. For example, with
  // places {0, 2}, row 0 matches at once, then rows 1 and 2 are stepped and row 2 matches. A place
  // that repeats or goes backwards is never reached again, and the list ends early.
  std::size_t place = 0;
  for (std::size_t wanted : places) {
    while (true) {
      Result<bool> stepped = query->step();
      if (!stepped) return Err("Row error: {}", stepped.error());
      // If the rows run out before the wanted place, the loop returns the rowids found so far.
      if (!*stepped) return rowids;
      if (place++ == wanted) break;
    }
    Result<std::int64_t> rowid = query->int64(0);
    if (!rowid) return Err("Row error: {}", rowid.error());
    rowids.push_back(*rowid);
  }
  return rowids;
}

Result<ScanFileFetcher> ScanFileFetcher::open(Connection& db, std::string_view scan_id) {
  // ?1 is bound here, once per fetcher, and ?2 is bound on each fetch. The scan_id condition keeps
  // a rowid from another scan from matching.
  Result<Statement> query = prepare_bound(
      db, std::string("SELECT ") + kFileColumns + " FROM media_files WHERE scan_id = ?1 AND rowid = ?2", scan_id);
  if (!query) return Err(std::move(query.error()));
  return ScanFileFetcher(std::move(*query));
}

Result<std::optional<FileEntry>> ScanFileFetcher::fetch(std::int64_t rowid) {
  // Resets the statement so it can run again with a new ?2. Only the rowid is bound on each fetch.
  query_.reset();
  if (Status bound = query_.bind_int64(2, rowid); !bound) return Err("Row error: {}", bound.error());
  Result<bool> stepped = query_.step();
  if (!stepped) return Err("Row error: {}", stepped.error());
  if (!*stepped) return std::optional<FileEntry>();
  Result<FileEntryView> view = read_view(query_);
  if (!view) return Err("Row error: {}", view.error());
  // Copies the row into a FileEntry, so the result outlives the next reset.
  return std::optional<FileEntry>(view->to_entry());
}

std::size_t expected_entries(const ScanProfile& scan) {
  // For example, total_files of 10,000,000 reserves 4,000,000 entries, and 1,200 reserves 1,200.
  return static_cast<std::size_t>(std::min(scan.total_files, kMostReservedEntries));
}

std::array<std::uint64_t, kTypeRowCount> type_counts(const ScanProfile& scan) {
  return {scan.karaoke_count, scan.music_video_count, scan.audio_count,
          scan.visual_count,  scan.other_count,       scan.corrupt_count};
}

}  // namespace velmaris::db
