/*
 * Builds and opens the per-drive profile databases. Each table and index is written once, and the
 * pieces are joined at compile time into the batches the header exports: the tables alone, the
 * tables with five indexes, the four in-order indexes, and all six. A drive's database path is
 * profiles_dir() plus the drive name turned into a file name. Every open runs the same steps in
 * order: open, busy timeout, schema batch, content_tag migration, then the content_tag index.
 */
#include "db/profile_db.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <system_error>

#include "core/data_dir.h"
#include "core/text/safe_file_component.h"

namespace velmaris::db {

namespace {

// The schema texts are put together from these pieces at compile time, so
// that each table and index is written once.
constexpr char kScansTableText[] = R"sql(
CREATE TABLE IF NOT EXISTS scans (
    id TEXT PRIMARY KEY,
    drive_name TEXT NOT NULL,
    drive_path TEXT NOT NULL,
    total_files INTEGER NOT NULL,
    total_size_bytes INTEGER NOT NULL,
    karaoke_count INTEGER NOT NULL,
    music_video_count INTEGER NOT NULL,
    audio_count INTEGER NOT NULL,
    visual_count INTEGER NOT NULL,
    other_count INTEGER NOT NULL,
    corrupt_count INTEGER NOT NULL,
    scan_duration_ms INTEGER NOT NULL,
    scanned_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";
constexpr char kMediaFilesTableText[] = R"sql(
CREATE TABLE IF NOT EXISTS media_files (
    id TEXT PRIMARY KEY,
    scan_id TEXT NOT NULL,
    filename TEXT NOT NULL,
    path TEXT NOT NULL,
    extension TEXT NOT NULL,
    size_bytes INTEGER NOT NULL,
    media_type TEXT NOT NULL,
    artist TEXT,
    title TEXT,
    brand TEXT,
    is_corrupt INTEGER NOT NULL DEFAULT 0,
    content_tag TEXT,
    FOREIGN KEY (scan_id) REFERENCES scans(id)
);
)sql";
constexpr char kScanIdIndex[] = "CREATE INDEX IF NOT EXISTS idx_media_files_scan_id ON media_files(scan_id);\n";
constexpr char kMediaTypeIndex[] =
    "CREATE INDEX IF NOT EXISTS idx_media_files_media_type ON media_files(media_type);\n";
constexpr char kFilenameIndex[] = "CREATE INDEX IF NOT EXISTS idx_media_files_filename ON media_files(filename);\n";
constexpr char kArtistIndex[] = "CREATE INDEX IF NOT EXISTS idx_media_files_artist ON media_files(artist);\n";
constexpr char kExtensionIndex[] = "CREATE INDEX IF NOT EXISTS idx_media_files_extension ON media_files(extension);\n";
constexpr char kContentTagIndexText[] =
    "CREATE INDEX IF NOT EXISTS idx_media_files_content_tag ON media_files(content_tag);";

// The texts joined, with one terminating NUL.
template <std::size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> join(const char (&... texts)[N]) {
  std::array<char, (N + ...) - sizeof...(N) + 1> joined{};
  std::size_t at = 0;
  ((std::copy(texts, texts + N - 1, joined.begin() + at), at += N - 1), ...);
  return joined;
}

constexpr auto kTablesText = join(kScansTableText, kMediaFilesTableText);
constexpr auto kSchemaText = join(kScansTableText, kMediaFilesTableText, kScanIdIndex, kMediaTypeIndex, kFilenameIndex,
                                  kArtistIndex, kExtensionIndex);
constexpr auto kIndexesText =
    join(kScanIdIndex, kMediaTypeIndex, kFilenameIndex, kArtistIndex, kExtensionIndex, kContentTagIndexText);
constexpr auto kInOrderIndexesText = join(kScanIdIndex, kMediaTypeIndex, kExtensionIndex, kContentTagIndexText);

constexpr const char* kContentTagProbe = "SELECT content_tag FROM media_files LIMIT 0";
constexpr const char* kContentTagMigration = "ALTER TABLE media_files ADD COLUMN content_tag TEXT;";
constexpr const char* kContentTagIndex = kContentTagIndexText;

}  // namespace

const char* const kProfileSchema = kSchemaText.data();
const char* const kProfileTables = kTablesText.data();
const char* const kProfileScansTable = kScansTableText;
const char* const kProfileIndexes = kIndexesText.data();
const char* const kProfileInOrderIndexes = kInOrderIndexesText.data();

std::filesystem::path profiles_dir() {
  std::filesystem::path folder = data_dir() / "profiles";
  std::error_code ignored;  // the open that follows reports a missing folder
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string database_file_name(std::string_view drive_name) {
  // "_" stays "_" either way, so the file name is the safe component.
  return text::safe_file_component(drive_name) + ".db";
}

void size_cache_for_rows(Connection& db, std::uint64_t rows) {
  // A negative cache_size is read by the engine as KiB, and 64 bytes per row is rows * 64 / 1024
  // KiB: 1,000,000 rows give 62,500 KiB, which is inside the range; 3,000,000 rows give 187,500
  // KiB, which is capped at 131,072.
  const std::uint64_t kib = std::clamp<std::uint64_t>(rows * 64 / 1024, 16 * 1024, 128 * 1024);
  (void)db.execute(fmt::format("PRAGMA cache_size = -{}", kib));
}

Result<Connection> open_profile_db(std::string_view drive_name) {
  // The path is built on every call, so profiles_dir() recreates the folder if it was removed
  // after an earlier open.
  return open_profile_db_file(profiles_dir() / database_file_name(drive_name));
}

Result<Connection> open_profile_db_file(const std::filesystem::path& path) {
  // Connection::open creates a missing file, so a new drive name yields an empty database that the
  // schema batch then fills with tables.
  Result<Connection> db = Connection::open(path);
  if (!db) return Err("Failed to open database: {}", db.error());
  // Set before the schema batch so that its statements wait up to kBusyTimeout for a lock held by
  // another connection instead of failing at once.
  if (auto timeout = db->set_busy_timeout(kBusyTimeout); !timeout) {
    return Err("Failed to set busy_timeout: {}", timeout.error());
  }
  if (auto schema = db->execute_batch(kProfileSchema); !schema) {
    return Err("Failed to initialize schema: {}", schema.error());
  }
  // The probe is only compiled, never run: it fails exactly when the column
  // is missing.
  if (!db->prepare(kContentTagProbe)) {
    if (auto migrated = db->execute(kContentTagMigration); !migrated) {
      return Err("Migration error (content_tag): {}", migrated.error());
    }
  }
  // Runs after the migration so the column exists; IF NOT EXISTS makes this step change nothing on
  // later opens.
  if (auto index = db->execute(kContentTagIndex); !index) {
    return Err("Failed to create content_tag index: {}", index.error());
  }
  return db;
}

}  // namespace velmaris::db
