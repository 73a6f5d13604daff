#pragma once

// The profile databases: one SQLite file per drive name in the profiles
// folder of the data folder, holding the drive's scans and their files.
//
// Stored format (no version table; the engine's defaults for journal, page
// size and synchronous writes):
//
//   scans(id TEXT PRIMARY KEY, drive_name, drive_path, total_files,
//         total_size_bytes, karaoke_count, music_video_count, audio_count,
//         visual_count, other_count, corrupt_count, scan_duration_ms,
//         scanned_at TEXT DEFAULT (datetime('now')))  -- UTC "YYYY-MM-DD HH:MM:SS"
//   media_files(id TEXT PRIMARY KEY, scan_id -> scans(id), filename, path,
//         extension, size_bytes, media_type, artist, title, brand,
//         is_corrupt INTEGER DEFAULT 0, content_tag)
//   indexes on media_files: scan_id, media_type, filename, artist, extension,
//         content_tag
//
// The full text is kProfileSchema below. Files written before content_tag
// existed gain the column (NULL in older rows) and its index on their first
// open through open_profile_db.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris::db {

// The schema batch: both tables and the first five indexes. The content_tag
// index is created after the migration step, never in this batch, because a
// file from before that column existed must receive the column first.
extern const char* const kProfileSchema;

// The same schema in pieces, for a database filled in bulk: the two tables
// alone; the four indexes whose keys a scan's rows extend in order (scan_id,
// media_type, extension, content_tag: one scan id and a few values each, so
// each row is appended to its key's run); and all six indexes. Keys in no
// order (filename, artist) cost a search of the index per row, so a bulk
// filler builds those once the rows are in, sorting the rows once. A
// database given kProfileTables and then kProfileIndexes (with or without
// kProfileInOrderIndexes between) is what open_profile_db lays down.
extern const char* const kProfileTables;
extern const char* const kProfileInOrderIndexes;
extern const char* const kProfileIndexes;
// The scans table of kProfileTables alone.
extern const char* const kProfileScansTable;

// `profiles` in the data folder. Creates it and any missing parents (mode 0777
// before the umask) on every call; a failure to create it is ignored, so the
// open that follows reports it. Never fails.
std::filesystem::path profiles_dir();

// The file name of a drive's database: every character (code point) of the
// name that is neither alphabetic, numeric (Nd, Nl, No) nor '-' becomes '_',
// then ".db" is appended. "Karaoke Drive #2" gives "Karaoke_Drive__2.db",
// "Música-2024" stays "Música-2024.db", "" gives ".db". A byte sequence that is
// not valid UTF-8 counts as one character per maximal invalid subpart.
std::string database_file_name(std::string_view drive_name);

// Opens the database of `drive_name` in profiles_dir(), creating it when
// missing, lays down the schema and migrates an older file. The connection
// belongs to the caller for one command. Fails with, in the order of the
// steps ({} the engine's text):
//   "Failed to open database: {}"
//   "Failed to set busy_timeout: {}"
//   "Failed to initialize schema: {}"      (also for a file that is not SQLite)
//   "Migration error (content_tag): {}"
//   "Failed to create content_tag index: {}"
// Every step is idempotent: opening an up-to-date file changes nothing.
[[nodiscard]] Result<Connection> open_profile_db(std::string_view drive_name);

// open_profile_db's steps on the database file at `path`, with the same
// error texts.
[[nodiscard]] Result<Connection> open_profile_db_file(const std::filesystem::path& path);

// Sizes the page cache of `db` for one transaction that inserts or deletes
// the `rows` rows of one scan: the random keys of the filename and artist
// indexes touch pages all over the file, and with the engine's 2 MiB every
// row spills pages and reads them back; a cache much larger than the pages in
// use costs more in fresh memory than it saves. 64 bytes per row, between 16
// and 128 MiB (200,000 rows get 16 MiB). A setting of the connection, not of
// the file; only a hint, never fails.
void size_cache_for_rows(Connection& db, std::uint64_t rows);

}  // namespace velmaris::db
