/*
 * Feeds a scan's file names from the profile database to a SongMatcher and turns the matcher's
 * verdicts into a coverage record for one list. match_scan_names also serves the shopping list,
 * whose matcher spans several lists. coverage_of therefore reads verdicts from offset `first` on.
 * top_n_coverage builds a matcher over a single list and passes offset 0.
 */
#include "gigs/song_coverage.h"

#include "core/rounding.h"
#include "db/profile_db.h"
#include "db/sqlite_statement.h"

namespace velmaris::gigs {

Status match_scan_names(db::Connection& db, std::string_view scan_id, SongMatcher& matcher) {
  Result<db::Statement> query = db.prepare("SELECT LOWER(filename) FROM media_files WHERE scan_id = ?1");
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  // Once every song is found, later names change nothing, so the remaining rows are never stepped.
  while (!matcher.all_found()) {
    Result<bool> row = query->step();
    if (!row) return Err("Query error: {}", row.error());
    // A false step means the rows are exhausted.
    if (!*row) break;
    Result<std::string_view> name = query->text_view(0);
    // A value that cannot be read as text is skipped without failing the read.
    if (name) matcher.add_name(*name);
  }
  return Ok();
}

SongListCoverage coverage_of(const SongList& list, const SongMatcher& matcher, std::size_t first,
                             std::string_view drive_name, std::string_view list_type) {
  SongListCoverage coverage;
  coverage.drive_name = drive_name;
  coverage.list_name = list.name;
  coverage.list_type = list_type;
  for (std::size_t song = 0; song < list.songs.size(); ++song) {
    // Each song goes to exactly one of found or missing, in list order.
    std::vector<SongRef>& into = matcher.found(first + song) ? coverage.found : coverage.missing;
    into.push_back(list.songs[song].to_ref());
  }
  coverage.total_in_list = static_cast<std::uint32_t>(list.songs.size());
  coverage.found_count = static_cast<std::uint32_t>(coverage.found.size());
  // found_count never exceeds total_in_list, so this subtraction cannot wrap.
  coverage.missing_count = coverage.total_in_list - coverage.found_count;
  // An empty list keeps the percentage at 0.0 rather than dividing by zero.
  if (coverage.total_in_list != 0) {
    // For example, 37 of 50 gives 74.0, and 1 of 3 gives 33.33..., which rounds to 33.3.
    const double share = static_cast<double>(coverage.found_count) / coverage.total_in_list * 100.0;
    coverage.coverage_percentage = round_half_away(share, 1);
  }
  return coverage;
}

Result<SongListCoverage> top_n_coverage(db::Connection& db, std::string_view scan_id, std::string_view drive_name,
                                        std::string_view list_type) {
  const SongList& list = select_song_list(list_type);
  SongMatcher matcher(list.songs);
  if (Status matched = match_scan_names(db, scan_id, matcher); !matched) return Err(matched.error());
  // The matcher holds only this list, so its songs begin at 0.
  return coverage_of(list, matcher, 0, drive_name, list_type);
}

Result<SongListCoverage> top_n_coverage(std::string_view scan_id, std::string_view drive_name,
                                        std::string_view list_type) {
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  return top_n_coverage(*db, scan_id, drive_name, list_type);
}

}  // namespace velmaris::gigs
