#include "songbook/songbook_writer.h"

#include <utility>
#include <vector>

#include "core/desktop_dir.h"
#include "core/store_file.h"
#include "core/text/utf8_lossy.h"
#include "db/profile_db.h"
#include "songbook/songbook_entries.h"

namespace velmaris::songbook {
namespace {

Result<std::vector<SongbookRow>> read_karaoke_rows(std::string_view scan_id, std::string_view drive_name) {
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  Result<db::Statement> query = db->prepare(
      "SELECT filename, artist, title FROM media_files "
      "WHERE scan_id = ?1 AND media_type = 'karaoke' "
      "ORDER BY filename");
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  std::vector<SongbookRow> rows;
  while (true) {
    Result<bool> step = query->step();
    if (!step) return Err("Row error: {}", step.error());
    if (!*step) break;
    Result<std::string> filename = query->text(0);
    if (!filename) return Err("Row error: {}", filename.error());
    Result<std::optional<std::string>> artist = query->optional_text(1);
    if (!artist) return Err("Row error: {}", artist.error());
    Result<std::optional<std::string>> title = query->optional_text(2);
    if (!title) return Err("Row error: {}", title.error());
    rows.push_back({std::move(*filename), std::move(*artist), std::move(*title)});
  }
  return rows;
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
  SongbookEntries built;
  {
    Result<std::vector<SongbookRow>> rows = read_karaoke_rows(request.scan_id, request.drive_name);
    if (!rows) return Err(rows.error());
    built = build_songbook_entries(*rows);
  }  // the rows are no longer needed while the page is made

  Result<std::filesystem::path> output = songbook_output_path(request, file_system);
  if (!output) return Err("Failed to write songbook: {}", output.error());
  SongbookResult result;
  result.total_songs = built.entries.size();
  result.total_artists = count_distinct_artists(built.entries);
  result.duplicates_removed = built.duplicates_removed;
  {
    const std::string page = render_songbook_page(built.entries, request.branding);
    if (Status written = replace_file_atomic(file_system, *output, page); !written) {
      return Err("Failed to write songbook: {}", written.error());
    }
  }
  result.output_path = text::utf8_lossy(output->string());
  return result;
}

}  // namespace velmaris::songbook
