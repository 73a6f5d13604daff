/*
 * Checks search_all_profiles, which looks through the profile databases in the profiles folder for
 * files whose name, artist or title matches a query, and returns each hit with its drive name.
 * Databases are made either through store_scan or directly with SQL through make_database. found()
 * reduces the hits to a sorted list of file names, so comparisons do not depend on hit order. The
 * cases cover the cap of one hundred hits with fifty per database, the matching rules, which drive
 * name a hit carries, the files and rows that are skipped, and the error for a folder that cannot
 * be listed.
 */
#include "profiles/profile_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "db/profile_listing.h"
#include "db/profile_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::profiles {
namespace {

class ProfileSearchTest : public db::ProfileTest {
 protected:
  // Stores one scan of `drive` whose files have these names (artist and
  // title empty).
  void store_files(const std::string& drive, const std::string& scan_id, const std::vector<std::string>& names) {
    std::vector<db::ScanFileRow> rows;
    for (const std::string& name : names) {
      db::ScanFileRow row;
      row.filename = name;
      // ScanFileRow holds views: the path's storage lives in paths_.
      paths_.push_back("/media/" + drive + "/" + name);
      row.path = paths_.back();
      row.media_type = "audio";
      rows.push_back(row);
    }
    store_scan(drive, scan_id, rows, rows.size());
  }

  // A database file made by SQL alone, with the current schema.
  void make_database(const std::string& file_name, const std::string& sql) {
    std::filesystem::create_directories(profiles());
    db::Connection database = open_file(profiles() / file_name);
    // The schema is applied first so the test's SQL can insert into the real tables.
    exec(database, db::kProfileSchema);
    exec(database, sql);
  }

  static std::vector<std::string> filenames(const std::vector<ProfileSearchHit>& hits) {
    std::vector<std::string> names;
    for (const ProfileSearchHit& hit : hits) names.push_back(hit.filename);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Expects the search to succeed and returns an empty list if it fails, so a failure also breaks
  // the comparison that follows.
  std::vector<std::string> found(std::string_view query) {
    Result<std::vector<ProfileSearchHit>> hits = search_all_profiles(query);
    EXPECT_TRUE(hits.has_value()) << hits.error();
    return hits ? filenames(*hits) : std::vector<std::string>{};
  }

  // A deque keeps each string at a fixed address when more are pushed, which the views in
  // ScanFileRow depend on; a vector could reallocate and move them.
  std::deque<std::string> paths_;
};

TEST_F(ProfileSearchTest, StopsAtOneHundredHitsTakingFiftyFromADatabase) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("song" + std::to_string(i) + ".mp3");
  // Three drives with 60 matching files each. The first database gives 50 of its 60, the second
  // gives 50 and reaches the cap of 100, and the third gives none.
  for (const std::string drive : {"A", "B", "C"}) store_files(drive, "scan-" + drive, names);

  Result<std::vector<ProfileSearchHit>> hits = search_all_profiles("SONG");
  ASSERT_OK(hits);
  EXPECT_EQ(hits->size(), 100u);
  std::map<std::string, int> per_drive;
  for (const ProfileSearchHit& hit : *hits) ++per_drive[hit.drive_name];

  // The first two databases in listing order give 50 each, the third none.
  Result<std::vector<std::string>> listed = db::profile_database_names(profiles());
  ASSERT_OK(listed);
  ASSERT_EQ(listed->size(), 3u);
  // Strips the three-character ".db" from a listed file name. That yields the drive name here
  // because drives A, B and C are stored under files named A.db, B.db and C.db.
  const auto drive_of = [](const std::string& file) { return file.substr(0, file.size() - 3); };
  EXPECT_EQ(per_drive[drive_of((*listed)[0])], 50);
  EXPECT_EQ(per_drive[drive_of((*listed)[1])], 50);
  EXPECT_EQ(per_drive.count(drive_of((*listed)[2])), 0u);
}

TEST_F(ProfileSearchTest, MatchesNameArtistOrTitleAsTheEnginesLikeDoes) {
  make_database(
      "DJ.db",
      "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count,"
      " music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms)"
      " VALUES ('s1', 'DJ', '/media/DJ', 5, 0, 0, 0, 5, 0, 0, 0, 0);"
      "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, artist, title)"
      " VALUES ('f1', 's1', 'abc.mp3', '/DJ/abc.mp3', 'mp3', 1, 'audio', NULL, NULL),"
      " ('f2', 's1', 'ABD.mp3', '/DJ/ABD.mp3', 'mp3', 2, 'audio', NULL, NULL),"
      " ('f3', 's1', 'x.mp3', '/DJ/x.mp3', 'mp3', 3, 'audio', 'Queen', 'Bohemian Rhapsody'),"
      " ('f4', 's1', 'café.mp3', '/DJ/café.mp3', 'mp3', 4, 'audio', NULL, NULL),"
      " ('f5', 's1', '100%.mp3', '/DJ/100%.mp3', 'mp3', 5, 'audio', NULL, NULL);");
  // Listed in byte order, with digits before upper case and upper case before lower case, because
  // found() sorts its result.
  const std::vector<std::string> all{"100%.mp3", "ABD.mp3", "abc.mp3", "café.mp3", "x.mp3"};
  const struct {
    std::string query;
    std::vector<std::string> expected;
  } cases[] = {
      {"a_c", {"abc.mp3"}},
      {"ABC", {"abc.mp3"}},
      {"ab", {"ABD.mp3", "abc.mp3"}},
      {"queen", {"x.mp3"}},
      {"rhapsody", {"x.mp3"}},
      {"café", {"café.mp3"}},
      {"CAFÉ", {}},  // only the 26 ASCII letters ignore case
      {"0%.", {"100%.mp3"}},
      {"%", all},
      {"", all},
      {" abc", {}},  // not trimmed
      {"zzz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("query \"" + c.query + "\"");
    EXPECT_EQ(found(c.query), c.expected);
  }

  Result<std::vector<ProfileSearchHit>> hit = search_all_profiles("Queen");
  ASSERT_OK(hit);
  ASSERT_EQ(hit->size(), 1u);
  // The hit's JSON member order is fixed: drive name first, then the file's fields.
  EXPECT_EQ(json::write_compact((*hit)[0]),
            R"({"drive_name":"DJ","filename":"x.mp3","path":"/DJ/x.mp3","size_bytes":3,"media_type":"audio",)"
            R"("artist":"Queen","title":"Bohemian Rhapsody"})");
}

TEST_F(ProfileSearchTest, EveryScanIsSearchedUnderTheNewestScansDriveName) {
  const std::string scan_columns =
      "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count,"
      " music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms, scanned_at)"
      " VALUES ";
  // s2 is the newest scan, so hits from both s1 and s2 carry "New Name". s0 is the oldest and
  // holds no files.
  make_database("Mixed.db",
                scan_columns +
                    "('s1', 'Old Name', '/a', 1, 0, 0, 0, 1, 0, 0, 0, 0, '2024-01-01 00:00:00'),"
                    " ('s2', 'New Name', '/b', 1, 0, 0, 0, 1, 0, 0, 0, 0, '2024-02-01 00:00:00'),"
                    " ('s0', 'Older', '/c', 0, 0, 0, 0, 0, 0, 0, 0, 0, '2023-01-01 00:00:00');"
                    "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
                    " VALUES ('f1', 's1', 'song.mp3', '/a/song.mp3', 'mp3', 1, 'audio'),"
                    " ('f2', 's2', 'song.mp3', '/b/song.mp3', 'mp3', 1, 'audio');");
  const auto drive_names = [&] {
    Result<std::vector<ProfileSearchHit>> hits = search_all_profiles("song");
    std::vector<std::string> names;
    if (hits) {
      for (const ProfileSearchHit& hit : *hits) names.push_back(hit.drive_name);
    }
    return names;
  };
  EXPECT_EQ(drive_names(), (std::vector<std::string>{"New Name", "New Name"}));

  // Of two scans at the same time, the one stored last is the newest.
  db::Connection database = open_file(profiles() / "Mixed.db");
  // s3 has the same scanned_at as s2 but is stored after it, so its name wins even though it has
  // no files.
  exec(database, scan_columns + "('s3', 'Tied', '/d', 0, 0, 0, 0, 0, 0, 0, 0, 0, '2024-02-01 00:00:00');");
  EXPECT_EQ(drive_names(), (std::vector<std::string>{"Tied", "Tied"}));
}

TEST_F(ProfileSearchTest, SkipsWhatIsNoSearchableProfileAndRowsThatDoNotRead) {
  store_files("Good", "g1", {"match-good.mp3"});
  // A database without a scan, however many files it holds.
  make_database("NoScans.db",
                "PRAGMA foreign_keys = OFF;"
                "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
                " VALUES ('f1', 'gone', 'match-noscan.mp3', '/x', 'mp3', 1, 'audio');");
  // Names that are not ".db" exactly.
  std::filesystem::copy_file(profiles() / "Good.db", profiles() / "Upper.DB");
  std::filesystem::copy_file(profiles() / "Good.db", profiles() / "Good.db-journal");
  write_file(profiles() / "NotSqlite.db", kNotADatabase);
  std::filesystem::create_directory(profiles() / "Folder.db");
  {
    // This database has a scans table but no media_files table, so the search finds no files in
    // it.
    db::Connection no_files = open_file(profiles() / "NoFiles.db");
    exec(no_files,
         "CREATE TABLE scans (id TEXT, drive_name TEXT, scanned_at TEXT);"
         "INSERT INTO scans VALUES ('s', 'NoFiles', '2024-01-01 00:00:00');");
  }
  // Rows whose values are not of the hit's types are left out.
  make_database("Rows.db",
                "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count,"
                " music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms)"
                " VALUES ('s1', 'Rows', '/r', 3, 0, 0, 0, 3, 0, 0, 0, 0);"
                "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, artist)"
                " VALUES ('f1', 's1', 'match-negative.mp3', '/r/1', 'mp3', -1, 'audio', NULL),"
                " ('f2', 's1', 'match-blob-artist.mp3', '/r/2', 'mp3', 1, 'audio', X'41'),"
                " ('f3', 's1', 'match-rows.mp3', '/r/3', 'mp3', 1, 'audio', NULL);");

  EXPECT_EQ(found("match"), (std::vector<std::string>{"match-good.mp3", "match-rows.mp3"}));
}

TEST_F(ProfileSearchTest, AFolderThatCannotBeListedFails) {
  // A given folder that does not exist fails with the OS error text and number.
  EXPECT_ERR(search_all_profiles(home_ / "no-such-folder", "x"),
             "Failed to read profiles dir: No such file or directory (os error 2)");
  // The folder-less overload creates the profiles folder when it is missing, then finds nothing
  // instead of failing.
  EXPECT_TRUE(found("x").empty());  // the profiles folder is created when missing
}

}  // namespace
}  // namespace velmaris::profiles
