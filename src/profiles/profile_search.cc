/*
 * Searches every profile database in a folder for files whose name, artist or title contains the
 * query. For each name from db::profile_database_names it opens a connection and reads the newest
 * scan's drive name, which labels every hit from that database. It then binds the pattern to
 * kMatchingFiles and turns each row into a hit with read_hit. Hits accumulate across databases in
 * listing order until kSearchHitsInAll is reached.
 */
#include "profiles/profile_search.h"

#include <utility>

#include "db/profile_db.h"
#include "db/profile_listing.h"
#include "db/sqlite_connection.h"
#include "db/sqlite_statement.h"

namespace velmaris::profiles {
namespace {

// Ties on scanned_at go to the row with the larger rowid.
constexpr std::string_view kNewestDriveName =
    "SELECT drive_name FROM scans ORDER BY scanned_at DESC, rowid DESC LIMIT 1";

// ?1 is bound once and used in all three comparisons.
constexpr std::string_view kMatchingFiles =
    "SELECT filename, path, size_bytes, media_type, artist, title FROM media_files"
    " WHERE filename LIKE ?1 OR artist LIKE ?1 OR title LIKE ?1 LIMIT 50";
// Keeps the header constant and the LIMIT literal in step.
static_assert(kSearchHitsPerDatabase == 50, "the LIMIT of kMatchingFiles");

// The drive name of the database's newest scan; nullopt when there is none
// or it cannot be read.
std::optional<std::string> newest_drive_name(db::Connection& database) {
  Result<db::Statement> query = database.prepare(kNewestDriveName);
  if (!query) return std::nullopt;
  Result<bool> row = query->step();
  // No scan row and a failed step both give nullopt, and the database is skipped.
  if (!row || !*row) return std::nullopt;
  Result<std::string> name = query->text(0);
  if (!name) return std::nullopt;
  return std::move(*name);
}

Result<ProfileSearchHit> read_hit(const db::Statement& row, const std::string& drive_name) {
  ProfileSearchHit hit;
  hit.drive_name = drive_name;
  Result<std::string> filename = row.text(0);
  if (!filename) return Err(std::move(filename.error()));
  Result<std::string> path = row.text(1);
  if (!path) return Err(std::move(path.error()));
  Result<std::uint64_t> size_bytes = row.uint64(2);
  if (!size_bytes) return Err(std::move(size_bytes.error()));
  Result<std::string> media_type = row.text(3);
  if (!media_type) return Err(std::move(media_type.error()));
  Result<std::optional<std::string>> artist = row.optional_text(4);
  if (!artist) return Err(std::move(artist.error()));
  Result<std::optional<std::string>> title = row.optional_text(5);
  if (!title) return Err(std::move(title.error()));
  hit.filename = std::move(*filename);
  hit.path = std::move(*path);
  hit.size_bytes = *size_bytes;
  hit.media_type = std::move(*media_type);
  hit.artist = std::move(*artist);
  hit.title = std::move(*title);
  return hit;
}

}  // namespace

Result<std::vector<ProfileSearchHit>> search_all_profiles(const std::filesystem::path& folder, std::string_view query) {
  // For example, the query "abba" becomes "%abba%"; a "%" or "_" inside the query stays a
  // wildcard.
  const std::string pattern = "%" + std::string(query) + "%";
  Result<std::vector<std::string>> names = db::profile_database_names(folder);
  if (!names) return Err("Failed to read profiles dir: {}", names.error());

  std::vector<ProfileSearchHit> hits;
  for (const std::string& name : *names) {
    Result<db::Connection> database = db::Connection::open(folder / name);
    // A database that cannot be opened, has no scan, or cannot prepare the query is skipped and
    // the loop moves to the next one.
    if (!database) continue;
    const std::optional<std::string> drive_name = newest_drive_name(*database);
    if (!drive_name) continue;
    Result<db::Statement> files = database->prepare(kMatchingFiles);
    if (!files) continue;
    // A bind failure ends the whole search.
    if (Status bound = files->bind_text(1, pattern); !bound) return Err("Search query failed: {}", bound.error());
    while (true) {
      Result<bool> row = files->step();
      if (!row || !*row) break;
      Result<ProfileSearchHit> hit = read_hit(*files, *drive_name);
      // A row with an unreadable column is dropped, and the following rows are still read.
      if (!hit) continue;
      hits.push_back(std::move(*hit));
      // With 50 per database and 100 in all, three databases with 50 matches each stop at the
      // second database's 50th row.
      if (hits.size() == kSearchHitsInAll) return hits;
    }
  }
  return hits;
}

Result<std::vector<ProfileSearchHit>> search_all_profiles(std::string_view query) {
  return search_all_profiles(db::profiles_dir(), query);
}

}  // namespace velmaris::profiles
