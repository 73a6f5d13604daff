#include "songbook/songbook_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/atomic_file_writer.h"
#include "core/desktop_dir.h"
#include "core/text/utf8_lossy.h"
#include "db/profile_db.h"
#include "songbook/songbook_entries.h"

namespace velmaris::songbook {
namespace {

// A TEXT column as it stands, or nullopt for NULL; "Row error: {}" for any
// other type or text that is not UTF-8.
Result<std::optional<std::string_view>> optional_text_view(const db::Statement& row, int column) {
  if (sqlite3_column_type(row.handle(), column) == SQLITE_NULL) return std::optional<std::string_view>();
  Result<std::string_view> text = row.text_view(column);
  if (!text) return Err("Row error: {}", text.error());
  return std::optional<std::string_view>(*text);
}

// The karaoke count of the scan's scans row, to make room for its rows: at
// most kMostReservedRows (a count from an imported file is not trusted with
// more), 0 when it cannot be read.
constexpr std::int64_t kMostReservedRows = 4'000'000;
std::size_t expected_karaoke_rows(db::Connection& db, std::string_view scan_id) {
  Result<db::Statement> query = db.prepare("SELECT karaoke_count FROM scans WHERE id = ?1");
  if (!query || !query->bind_text(1, scan_id) || !query->step_to_row()) return 0;
  Result<std::int64_t> count = query->int64(0);
  return count ? static_cast<std::size_t>(std::clamp<std::int64_t>(*count, 0, kMostReservedRows)) : 0;
}

// The scan's karaoke rows, each handed to `builder` as it is read. The rows
// come in no particular order: the builder gives the entries of file name
// order whatever the order (sorting the rows in the query would cost more
// than the rest of the songbook).
Result<SongbookEntries> read_karaoke_entries(std::string_view scan_id, std::string_view drive_name) {
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  Result<db::Statement> query = db->prepare(
      "SELECT filename, artist, title FROM media_files "
      "WHERE scan_id = ?1 AND media_type = 'karaoke'");
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  SongbookBuilder builder;
  builder.reserve(expected_karaoke_rows(*db, scan_id));
  while (true) {
    Result<bool> step = query->step();
    if (!step) return Err("Row error: {}", step.error());
    if (!*step) break;
    Result<std::string_view> filename = query->text_view(0);
    if (!filename) return Err("Row error: {}", filename.error());
    Result<std::optional<std::string_view>> artist = optional_text_view(*query, 1);
    if (!artist) return Err(std::move(artist.error()));
    Result<std::optional<std::string_view>> title = optional_text_view(*query, 2);
    if (!title) return Err(std::move(title.error()));
    builder.add(*filename, *artist, *title);
  }
  return builder.finish();
}

}  // namespace

std::string songbook_file_name(std::string_view drive_name) {
  // The profile database's name keeps exactly the same characters ("_" is
  // turned into itself); only the ending differs.
  std::string name = db::database_file_name(drive_name);
  name.resize(name.size() - std::string_view(".db").size());
  return name + "_Karaoke_Songbook.html";
}

Result<std::filesystem::path> songbook_output_path(const SongbookRequest& request, fs::FileSystem& file_system) {
  if (!request.output_path.empty()) return std::filesystem::path(request.output_path);
  Result<std::filesystem::path> desktop = desktop_dir(file_system);
  if (!desktop) return Err(std::move(desktop.error()));
  return *desktop / songbook_file_name(request.drive_name);
}

Result<SongbookResult> write_songbook_html(const SongbookRequest& request, fs::FileSystem& file_system) {
  Result<SongbookEntries> built = read_karaoke_entries(request.scan_id, request.drive_name);
  if (!built) return Err(std::move(built.error()));

  Result<std::filesystem::path> output = songbook_output_path(request, file_system);
  if (!output) return Err("Failed to write songbook: {}", output.error());
  SongbookResult result;
  result.total_songs = built->entries.size();
  result.total_artists = count_distinct_artists(built->entries);
  result.duplicates_removed = built->duplicates_removed;
  Result<AtomicFileWriter> page = AtomicFileWriter::create(file_system, *output);
  if (!page) return Err("Failed to write songbook: {}", page.error());
  Status written = write_songbook_page(built->entries, request.branding,
                                       [&](std::string_view piece) { return page->append(piece); });
  if (written) written = page->commit();
  if (!written) return Err("Failed to write songbook: {}", written.error());
  result.output_path = text::utf8_lossy(output->string());
  return result;
}

}  // namespace velmaris::songbook
