/*
 * Answers whether a scan holds a requested title by having SQLite count the matching file-name
 * rows. The drive-name overload opens the profile database and delegates.
 */
#include "gigs/song_request.h"

#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "db/sqlite_statement.h"

namespace velmaris::gigs {

Result<bool> check_request(db::Connection& db, std::string_view title, std::string_view scan_id) {
  // instr, not LIKE: every character of the title stands for itself.
  Result<db::Statement> query =
      db.prepare("SELECT COUNT(*) FROM media_files WHERE scan_id = ?1 AND instr(LOWER(filename), ?2) > 0");
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  // Only the title is lowered here, with full Unicode mapping; the file names are lowered by SQL's
  // LOWER in the query.
  if (Status bound = query->bind_text(2, text::to_lower(title)); !bound) {
    return Err("Query error: {}", bound.error());
  }
  // COUNT(*) always yields one row, so failing to reach it is an error and not a "no".
  if (Status row = query->step_to_row(); !row) return Err("Query error: {}", row.error());
  Result<std::int64_t> count = query->int64(0);
  if (!count) return Err("Query error: {}", count.error());
  // Any matching row, one or more, means the song is there.
  return *count != 0;
}

Result<bool> check_request(std::string_view title, std::string_view drive_name, std::string_view scan_id) {
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  return check_request(*db, title, scan_id);
}

}  // namespace velmaris::gigs
