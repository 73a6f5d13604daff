/*
 * Tests how a drive name becomes a profile database file and what open_profile_db does to that
 * file. For a new drive it creates the full schema, and it turns on foreign keys. For an older
 * schema it adds the content_tag column and its index, and it reports each failing step with a
 * prefix naming it. The ProfileDbTest helpers read column and index names back from the engine's
 * own catalog.
 */
#include "db/profile_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

// Every character that is not a letter, a digit of any Unicode number class or '-' becomes one
// '_', counted per character rather than per byte, and '.db' is appended; an empty name therefore
// gives '.db'.
TEST(DatabaseFileNameTest, KeepsLettersDigitsAndDashesOfAnyScript) {
  struct Case {
    const char* drive_name;
    const char* file_name;
  };
  const Case cases[] = {
      {"Karaoke Drive #2", "Karaoke_Drive__2.db"},
      {"Música-2024", "Música-2024.db"},
      {"DJ.Backup", "DJ_Backup.db"},
      {"", ".db"},
      {"My_Drive", "My_Drive.db"},
      {"My Drive", "My_Drive.db"},
      {"A.B", "A_B.db"},
      {"Диск Ω", "Диск_Ω.db"},                 // Cyrillic and Greek letters stay
      {"カラオケ曲", "カラオケ曲.db"},         // CJK letters stay
      {"٣٤ ½ Ⅻ", "٣٤_½_Ⅻ.db"},                 // Nd, No and Nl digits stay
      {"🎤 Party!", "__Party_.db"},             // an emoji is one character, one '_'
      {"e\xCC\x81", "e_.db"},                  // a combining mark is not alphabetic... (U+0301)
      {"tab\there/../x", "tab_here____x.db"},  // separators and dots never survive
      {"bad\xFFname", "bad_name.db"},          // a byte that is not UTF-8 counts as one character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive_name);
    EXPECT_EQ(database_file_name(c.drive_name), c.file_name);
  }
}

class ProfileDbTest : public ProfileTest {
 protected:
  static std::vector<std::string> column_names(Connection& db, const std::string& table) {
    std::vector<std::string> names;
    Result<Statement> query = db.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    EXPECT_TRUE(query.has_value());
    // On a failed prepare or bind, the empty list makes the comparing EXPECT fail.
    if (!query || !query->bind_text(1, table)) return names;
    while (true) {
      Result<bool> row = query->step();
      if (!row || !*row) break;
      names.push_back(*query->text(0));
    }
    return names;
  }

  static std::vector<std::string> index_names(Connection& db) {
    std::vector<std::string> names;
    // Automatic indexes for keys and unique constraints have NULL sql, so only explicitly created
    // indexes are listed.
    Result<Statement> query =
        db.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    EXPECT_TRUE(query.has_value());
    while (query) {
      Result<bool> row = query->step();
      if (!row || !*row) break;
      names.push_back(*query->text(0));
    }
    return names;
  }

  // A database as written before media_files had content_tag.
  void write_old_database(const std::filesystem::path& path, int filler_columns = 0) {
    // Creates the folder first so the old database can be written before any profile open.
    std::filesystem::create_directories(path.parent_path());
    Connection db = open_file(path);
    std::string fillers;
    // Filler columns widen media_files so a test can push the table to the engine's column limit.
    for (int i = 0; i < filler_columns; ++i) fillers += ", filler_" + std::to_string(i);
    exec(db, schema_before_content_tag(fillers) +
                 "INSERT INTO scans VALUES ('s1', 'Old', '/media/Old', 1, 10, 1, 0, 0, 0, 0, 0, 5, "
                 "'2023-01-01 00:00:00');"
                 "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, "
                 "media_type)"
                 " VALUES ('f1', 's1', 'a.mp3', '/media/Old/a.mp3', 'mp3', 10, 'audio');");
  }
};

TEST_F(ProfileDbTest, CreatesTheFullSchemaForANewDrive) {
  Result<Connection> db = open_profile_db("Karaoke Drive #2");
  ASSERT_OK(db);
  // 'Karaoke Drive #2' is stored as Karaoke_Drive__2.db, as database_file_name maps it.
  EXPECT_TRUE(std::filesystem::is_regular_file(profiles() / "Karaoke_Drive__2.db"));
  EXPECT_EQ(column_names(*db, "scans"),
            (std::vector<std::string>{"id", "drive_name", "drive_path", "total_files", "total_size_bytes",
                                      "karaoke_count", "music_video_count", "audio_count", "visual_count",
                                      "other_count", "corrupt_count", "scan_duration_ms", "scanned_at"}));
  // content_tag comes after is_corrupt, where the migration appends it, so new and migrated tables
  // share one column order.
  EXPECT_EQ(column_names(*db, "media_files"),
            (std::vector<std::string>{"id", "scan_id", "filename", "path", "extension", "size_bytes", "media_type",
                                      "artist", "title", "brand", "is_corrupt", "content_tag"}));
  EXPECT_EQ(index_names(*db), (std::vector<std::string>{"idx_media_files_artist", "idx_media_files_content_tag",
                                                        "idx_media_files_extension", "idx_media_files_filename",
                                                        "idx_media_files_media_type", "idx_media_files_scan_id"}));
  EXPECT_EQ(count_rows(*db, "SELECT COUNT(*) FROM scans"), 0);
}

TEST_F(ProfileDbTest, TheEmptyDriveNameOpensDotDb) {
  ASSERT_OK(open_profile_db(""));
  EXPECT_TRUE(std::filesystem::is_regular_file(profiles() / ".db"));
}

TEST_F(ProfileDbTest, NamesThatSanitiseAlikeShareOneFileAndKeepTheirOwnNames) {
  store_scan("My Drive", "scan-space");
  store_scan("My_Drive", "scan-underscore");
  // Both names sanitise to My_Drive.db, so only one file exists, while each scan row keeps the
  // drive name it was given.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(profiles()), {}), 1);
  Connection db = open_file(profiles() / "My_Drive.db");
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM scans WHERE drive_name = 'My Drive'"), 1);
  EXPECT_EQ(count_rows(db, "SELECT COUNT(*) FROM scans WHERE drive_name = 'My_Drive'"), 1);
}

TEST_F(ProfileDbTest, ForeignKeysHoldOnProfileConnections) {
  store_scan("Keys", "s1", {ScanFileRow{.filename = "a.mp3", .path = "/a.mp3", .media_type = "audio"}}, 1);
  Result<Connection> db = open_profile_db("Keys");
  ASSERT_OK(db);
  // SQLite enforces foreign keys only when a connection turns them on, so these failures show
  // open_profile_db enables them: an unknown scan_id is refused and a scan with files cannot be
  // deleted.
  EXPECT_ERR(db->execute("INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
                         " VALUES ('f', 'no-such-scan', 'a', '/a', '', 0, 'other')"),
             "FOREIGN KEY constraint failed");
  EXPECT_ERR(db->execute("DELETE FROM scans WHERE id = 's1'"), "FOREIGN KEY constraint failed");
}

TEST_F(ProfileDbTest, MigratesADatabaseWrittenBeforeContentTags) {
  write_old_database(profiles() / "Old.db");
  {
    Result<Connection> db = open_profile_db("Old");
    ASSERT_OK(db);
    EXPECT_EQ(column_names(*db, "media_files").back(), "content_tag");
    EXPECT_EQ(count_rows(*db, "SELECT COUNT(*) FROM media_files WHERE id = 'f1' AND content_tag IS NULL"), 1);
    EXPECT_EQ(count_rows(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_media_files_content_tag'"), 1);
  }
  // The second open finds everything in place and changes nothing.
  Connection before = open_file(profiles() / "Old.db");
  const std::int64_t schema_version = count_rows(before, "PRAGMA schema_version");
  ASSERT_OK(open_profile_db("Old"));
  EXPECT_EQ(count_rows(before, "PRAGMA schema_version"), schema_version);
}

TEST_F(ProfileDbTest, ReportsEachFailingStepWithItsText) {
  // Not a database: the engine opens it and the schema step fails.
  write_file(profiles() / "Text.db", kNotADatabase);
  EXPECT_ERR(open_profile_db("Text"), "Failed to initialize schema: file is not a database");

  // The column cannot be added: the table already has the most columns the
  // engine allows.
  write_old_database(profiles() / "Wide.db", 2000 - 11);
  EXPECT_ERR(open_profile_db("Wide"), "Migration error (content_tag): too many columns on sqlite_altertab_media_files");

  // The index name is taken by a table.
  {
    Result<Connection> db = open_profile_db("Taken");
    ASSERT_OK(db);
    // The column is already present, so only the index step can fail; a table holding the index
    // name makes it fail.
    exec(*db, "DROP INDEX idx_media_files_content_tag; CREATE TABLE idx_media_files_content_tag (x);");
  }
  EXPECT_ERR(open_profile_db("Taken"),
             "Failed to create content_tag index: there is already a table named "
             "idx_media_files_content_tag");
}

TEST_F(ProfileDbTest, OpenFailsWhenTheProfilesFolderCannotExist) {
  // A file at the profiles path makes the open itself fail, before any schema step.
  write_file(profiles(), "a file where the folder should be");
  EXPECT_ERR(open_profile_db("Any"), "Failed to open database: unable to open database file");
}

}  // namespace
}  // namespace velmaris::db
