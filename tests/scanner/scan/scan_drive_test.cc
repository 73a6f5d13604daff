/*
 * Runs scan_drive end to end on real folders, with HOME pointed at a temporary folder so profile
 * databases land in HOME/.velmaris/profiles. The fixture passes its file system, progress sink,
 * ScanControl and store options as hooks, and the tests read the results back through fresh SQLite
 * connections. The progress report, which the tests expect at 500 files, is where a test acts
 * during a walk: it cancels, stops, removes or writes the database. InsertedRows first makes it
 * wait until the storing thread has put rows in. The tests cover counts and rows, schema,
 * cancelling, private staging files, rescans and id order.
 */
#include "scanner/scan/scan_drive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json/codec.h"
#include "db/profile_db.h"
#include "db/profile_listing.h"
#include "db/scan_queries.h"
#include "db/sqlite_connection.h"
#include "scanner/scan/private_database.h"
#include "scanner/walker/real_walk_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "support/uuid_form.h"

namespace velmaris::scanner {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// Counts every report and forwards it to on_report when set; tests set and clear that hook between
// scans.
class CallbackProgress final : public ScanProgressSink {
 public:
  void scan_progress(const ScanProgress& progress) override {
    ++reports;
    if (on_report) on_report(progress);
  }
  int reports = 0;
  std::function<void(const ScanProgress&)> on_report;
};

// The rows the storing thread reports inserted, for a walk to wait on: no
// test waits on time, only on this count.
class InsertedRows {
 public:
  // Keeps the latest count, not a sum, and wakes every waiter.
  void report(std::uint64_t rows) {
    std::lock_guard lock(mutex_);
    rows_ = rows;
    changed_.notify_all();
  }
  void wait_for(std::uint64_t rows) {
    std::unique_lock lock(mutex_);
    // The predicate also covers a report that came before the wait began.
    changed_.wait(lock, [&] { return rows_ >= rows; });
  }
  std::uint64_t now() {
    std::lock_guard lock(mutex_);
    return rows_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t rows_ = 0;
};

class ScanDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // HOME is restored in TearDown only when it had a value here.
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
    ::setenv("HOME", home_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
  }

  Result<ScanResult> scan(const fs::path& path) { return scan(path.string()); }
  Result<ScanResult> scan(const std::string& path) {
    // The hooks are built from the members on each call, so a changed on_report or store option
    // applies to the next scan.
    return scan_drive(path, ScanDriveHooks{file_system_, progress_, scans_, store_});
  }

  // Every file a batch of its own, each reported to inserted_ once stored.
  void store_file_by_file() {
    store_.batch_bytes = 1;
    store_.on_rows_inserted = [this](std::uint64_t rows) { inserted_.report(rows); };
  }

  fs::path profiles() const { return home_.path() / ".velmaris" / "profiles"; }
  // Any entry counts, including a scan's private file.
  bool any_database() const { return fs::exists(profiles()) && !fs::is_empty(profiles()); }
  std::vector<std::string> profile_file_names() const {
    std::vector<std::string> names;
    if (!fs::exists(profiles())) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(profiles())) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted so the ElementsAre checks do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether another connection can take the database's write lock now,
  // without waiting.
  bool can_write_now(const std::string& database) {
    Result<db::Connection> db = db::Connection::open(profiles() / database);
    EXPECT_TRUE(db.has_value()) << db.error();
    if (!db) return false;
    // With no busy wait, BEGIN IMMEDIATE fails at once if another connection holds the write lock,
    // and ROLLBACK releases the lock when it succeeds.
    EXPECT_OK(db->set_busy_timeout(std::chrono::milliseconds(0)));
    if (!db->execute("BEGIN IMMEDIATE")) return false;
    EXPECT_OK(db->execute("ROLLBACK"));
    return true;
  }

  void write_drive(const fs::path& root, int files) {
    for (int i = 0; i < files; ++i) write_test_file(root / (std::to_string(i) + ".mp3"), "x");
  }

  // Every row of a query as text, columns joined by "|", NULL as "NULL".
  std::vector<std::string> rows(const std::string& database, const std::string& sql, int columns) {
    std::vector<std::string> out;
    Result<db::Connection> db = db::Connection::open(profiles() / database);
    EXPECT_TRUE(db.has_value()) << db.error();
    if (!db) return out;
    Result<db::Statement> statement = db->prepare(sql);
    EXPECT_TRUE(statement.has_value()) << statement.error();
    if (!statement) return out;
    while (true) {
      Result<bool> row = statement->step();
      EXPECT_TRUE(row.has_value()) << row.error();
      if (!row || !*row) break;
      std::string line;
      for (int column = 0; column < columns; ++column) {
        if (column > 0) line += "|";
        // An integer read is tried first. A column it refuses is read as optional text, and a NULL
        // or a failed text read is written as "NULL", so a comparison such as the GLOB test shows
        // as 1 or 0.
        Result<std::int64_t> number = statement->int64(column);
        if (number) {
          line += std::to_string(*number);
          continue;
        }
        Result<std::optional<std::string>> text = statement->optional_text(column);
        line += text && *text ? **text : "NULL";
      }
      out.push_back(line);
    }
    return out;
  }

  std::optional<std::string> saved_home_;
  TempFolder home_;
  TempFolder drives_;
  RealWalkFileSystem file_system_;
  CallbackProgress progress_;
  ScanControl scans_;
  ScanStoreOptions store_;
  InsertedRows inserted_;
};

TEST_F(ScanDriveTest, FixtureTreeIsStoredAsOneScanWithItsFiles) {
  const fs::path root = drives_ / "Gig Drive";
  write_test_file(root / "Karaoke" / "SC8125-05 The Rivals - Open Road.zip", std::string(10240, 'z'));
  write_test_file(root / "Music" / "Lady (Clean).mp3", std::string(100, 'm'));
  write_test_file(root / "Music" / "Hits..", "");
  fs::create_directory(root / "Old  Stuff");
  write_test_file(root / "._Lady.mp3", "fork");

  Result<ScanResult> result = scan(root);
  ASSERT_OK(result);
  EXPECT_EQ(result->drive_name, "Gig Drive");
  EXPECT_EQ(result->drive_path, root.string());
  // The "._" file is skipped and counted apart, which leaves three files of 10240 + 100 + 0 =
  // 10340 bytes. The two corrupt files are the clean-edit mp3 and the empty "Hits..".
  EXPECT_EQ(result->total_files, 3u);
  EXPECT_EQ(result->total_size_bytes, 10340u);
  EXPECT_EQ(result->karaoke_count, 1u);
  EXPECT_EQ(result->audio_count, 1u);
  EXPECT_EQ(result->other_count, 1u);
  EXPECT_EQ(result->corrupt_count, 2u);
  EXPECT_EQ(result->resource_fork_files_skipped, 1u);
  ASSERT_EQ(result->folder_warnings.size(), 1u);
  EXPECT_EQ(result->folder_warnings[0].issue, FolderIssue::kDoubleSpace);

  const std::vector<std::string> scans =
      rows("Gig_Drive.db",
           "SELECT length(id), drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
           "music_video_count, audio_count, visual_count, other_count, corrupt_count, "
           "scanned_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
           "FROM scans",
           12);
  // An id length of 36 is the text form of the scan id, and the final 1 shows scanned_at matches
  // the "YYYY-MM-DD HH:MM:SS" pattern.
  EXPECT_THAT(scans, ElementsAre("36|Gig Drive|" + root.string() + "|3|10340|1|0|1|0|1|2|1"));

  std::vector<std::string> files =
      rows("Gig_Drive.db",
           "SELECT filename, path, extension, size_bytes, media_type, artist, title, brand, is_corrupt, "
           "content_tag, length(id), scan_id = (SELECT id FROM scans) FROM media_files",
           12);
  std::sort(files.begin(), files.end());
  const std::string base = root.string();
  // The rows show "Hits.." with an empty extension and the brand HIT, the clean edit tagged
  // dj_service, and the zip parsed into artist, title and brand SC.
  EXPECT_THAT(files, ElementsAre("Hits..|" + base + "/Music/Hits..||0|other|NULL|NULL|HIT|1|NULL|36|1",
                                 "Lady (Clean).mp3|" + base +
                                     "/Music/Lady (Clean).mp3|mp3|100|audio|NULL|NULL|NULL|1|"
                                     "dj_service|36|1",
                                 "SC8125-05 The Rivals - Open Road.zip|" + base +
                                     "/Karaoke/SC8125-05 The Rivals - Open Road.zip|zip|10240|karaoke|The Rivals|"
                                     "Open Road|SC|0|NULL|36|1"));
  // Three files never reach the 500 at which the other tests see a report.
  EXPECT_EQ(progress_.reports, 0);
}

// The first scan builds its database in pieces; it must end up as the one
// open_profile_db lays down.
TEST_F(ScanDriveTest, FirstScanMakesTheSchemaOfAProfileDatabase) {
  write_drive(drives_ / "Drive", 3);
  ASSERT_OK(scan(drives_ / "Drive"));
  ASSERT_OK(db::open_profile_db("Fresh"));
  const std::string schema = "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name";
  EXPECT_EQ(rows("Drive.db", schema, 3), rows("Fresh.db", schema, 3));
  // Beyond matching the fresh schema, the first scan's database holds exactly eight indexes.
  EXPECT_THAT(rows("Drive.db", "SELECT count(*) FROM sqlite_master WHERE type = 'index'", 1), ElementsAre("8"));
}

TEST_F(ScanDriveTest, EmptyFolderStoresAScanOfZeros) {
  fs::create_directory(drives_ / "Empty");
  Result<ScanResult> result = scan(drives_ / "Empty");
  ASSERT_OK(result);
  EXPECT_EQ(result->total_files, 0u);
  EXPECT_THAT(result->folder_warnings, IsEmpty());
  // Even an empty folder stores a scan row, with every count zero.
  EXPECT_THAT(rows("Empty.db", "SELECT total_files, total_size_bytes, corrupt_count FROM scans", 3),
              ElementsAre("0|0|0"));
  EXPECT_THAT(rows("Empty.db", "SELECT count(*) FROM media_files", 1), ElementsAre("0"));
}

TEST_F(ScanDriveTest, MissingFolderOrFileCreatesNoDatabase) {
  write_test_file(drives_ / "file.txt", "x");
  const std::string missing = (drives_ / "Missing").string();
  const std::string file = (drives_ / "file.txt").string();
  EXPECT_ERR(scan(missing), "Path does not exist: " + missing);
  EXPECT_ERR(scan(file), "Path is not a directory: " + file);
  // Both failures come before any database is made.
  EXPECT_FALSE(any_database());
}

TEST_F(ScanDriveTest, CancelledWalkStoresNothingAndTheNextScanRuns) {
  const fs::path root = drives_ / "Big";
  for (int i = 0; i < 501; ++i) write_test_file(root / (std::to_string(i) + ".mp3"), "x");
  progress_.on_report = [this](const ScanProgress& progress) {
    EXPECT_EQ(progress.files_scanned, 500u);
    // The hook fires once 500 of the 501 files are counted, so this cancel lands while the walk
    // still runs.
    cancel_scan(scans_);  // as the page's Cancel would, while the walk runs
  };
  EXPECT_ERR(scan(root), "Scan cancelled");
  EXPECT_FALSE(any_database());
  EXPECT_TRUE(scans_.cancel_flag().load());  // stays set until the next scan clears it

  progress_.on_report = nullptr;
  Result<ScanResult> again = scan(root);
  ASSERT_OK(again);
  // The next scan's begin clears the leftover flag, so all 501 files are stored as one scan.
  EXPECT_EQ(again->total_files, 501u);
  EXPECT_THAT(rows("Big.db", "SELECT count(*) FROM scans", 1), ElementsAre("1"));
  EXPECT_THAT(rows("Big.db", "SELECT count(*) FROM media_files", 1), ElementsAre("501"));
}

TEST_F(ScanDriveTest, CancelWithNoScanRunningDoesNotStopTheNextOne) {
  EXPECT_EQ(cancel_scan(scans_), "Scan cancellation requested");
  EXPECT_TRUE(scans_.cancel_flag().load());
  write_test_file(drives_ / "Drive" / "a.mp3", "x");
  ASSERT_OK(scan(drives_ / "Drive"));
  // A cancel with no scan running sets the flag; the next scan's begin clears it and the scan
  // completes.
  EXPECT_FALSE(scans_.cancel_flag().load());
}

// The end of the process: a stop during a walk cancels it as the page's
// Cancel does, the scan counts as under way until its private file is gone,
// and a scan that would begin after the stop opens nothing.
TEST_F(ScanDriveTest, AStopCancelsTheWalkAndRefusesTheNextScan) {
  const fs::path root = drives_ / "New Drive";
  write_drive(root, 501);
  store_file_by_file();
  progress_.on_report = [this](const ScanProgress&) {
    inserted_.wait_for(500);
    // Checked from inside the hook, the scan must still count as under way.
    EXPECT_FALSE(scans_.wait_until_ended(std::chrono::steady_clock::now())) << "the scan is under way";
    scans_.stop();
  };
  EXPECT_ERR(scan(root), "Scan cancelled");
  EXPECT_TRUE(scans_.wait_until_ended(std::chrono::steady_clock::now()));
  EXPECT_THAT(profile_file_names(), IsEmpty());

  progress_.on_report = nullptr;
  // After the stop, a new scan fails with the same text and makes no file, and the flag stays set.
  EXPECT_ERR(scan(root), "Scan cancelled");
  EXPECT_THAT(profile_file_names(), IsEmpty());
  EXPECT_TRUE(scans_.cancel_flag().load());
}

TEST_F(ScanDriveTest, ScansAddUpAndSameNamedFoldersShareADatabase) {
  write_test_file(drives_ / "one" / "DJ" / "a.mp3", "x");
  write_test_file(drives_ / "two" / "DJ" / "b.mp3", "x");
  ASSERT_OK(scan(drives_ / "one" / "DJ"));
  ASSERT_OK(scan(drives_ / "one" / "DJ"));
  // The trailing slash still gives the drive name DJ, so the scans of both folders share DJ.db,
  // each with its own scan row and distinct file ids.
  ASSERT_OK(scan((drives_ / "two" / "DJ").string() + "/"));
  EXPECT_THAT(rows("DJ.db", "SELECT drive_name, total_files FROM scans ORDER BY rowid", 2),
              ElementsAre("DJ|1", "DJ|1", "DJ|1"));
  EXPECT_THAT(rows("DJ.db", "SELECT count(DISTINCT id), count(DISTINCT scan_id) FROM media_files", 2),
              ElementsAre("3|3"));
}

TEST_F(ScanDriveTest, RejectedFileRowLeavesNothingOfTheScan) {
  write_test_file(drives_ / "Drive" / "good.mp3", "x");
  write_test_file(drives_ / "Drive" / "bad.mp3", "x");
  ASSERT_OK(scan(drives_ / "Drive"));  // creates the database
  {
    Result<db::Connection> db = db::Connection::open(profiles() / "Drive.db");
    ASSERT_OK(db);
    ASSERT_OK(
        db->execute_batch("CREATE TRIGGER refuse BEFORE INSERT ON media_files WHEN NEW.filename = 'bad.mp3' "
                          "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
  }
  // The trigger aborts the insert of bad.mp3, and none of the second scan's rows stay: only the
  // first scan and its two files remain.
  EXPECT_ERR(scan(drives_ / "Drive"), "Insert error: refused by test");
  EXPECT_THAT(rows("Drive.db", "SELECT count(*) FROM scans", 1), ElementsAre("1"));
  EXPECT_THAT(rows("Drive.db", "SELECT count(*) FROM media_files", 1), ElementsAre("2"));
}

TEST_F(ScanDriveTest, DatabaseThatCannotBeOpenedFailsWithItsText) {
  write_test_file(drives_ / "Drive" / "a.mp3", "x");
  write_test_file(profiles() / "Drive.db", "plain text that is not a database, long enough for a header");
  // The error carries SQLite's own text for a file that is not a database.
  EXPECT_ERR(scan(drives_ / "Drive"), "Failed to initialize schema: file is not a database");
}

TEST_F(ScanDriveTest, RootScanGoesToTheUnknownDrive) {
  // Scanning "/" would walk the machine; the drive name rule is what counts
  // here, so scan a folder reached through a path ending in "..".
  write_test_file(drives_ / "x" / "a.mp3", "x");
  Result<ScanResult> result = scan((drives_ / "x" / "..").string());
  ASSERT_OK(result);
  EXPECT_EQ(result->drive_name, "Unknown Drive");
  // The space in the drive name becomes an underscore in the file name, as "Gig Drive" became
  // Gig_Drive.db.
  EXPECT_TRUE(fs::exists(profiles() / "Unknown_Drive.db"));
}

TEST_F(ScanDriveTest, FirstScanOfADriveFillsAPrivateFileThatACancelRemoves) {
  const fs::path root = drives_ / "New Drive";
  write_drive(root, 501);
  store_file_by_file();
  progress_.on_report = [this](const ScanProgress&) {
    inserted_.wait_for(500);  // the rows go in while the walk runs
    EXPECT_FALSE(fs::exists(profiles() / "New_Drive.db")) << "no database appears before the commit";
    Result<std::vector<ScanProfile>> listed = db::list_profile_summaries(profiles());
    ASSERT_OK(listed);
    EXPECT_THAT(*listed, IsEmpty()) << "the scan's private file is no profile";
    // The file count shows no journal file next to the private file while it is being filled.
    EXPECT_EQ(profile_file_names().size(), 1u) << "the private file, its journal kept in memory";
    cancel_scan(scans_);
  };
  EXPECT_ERR(scan(root), "Scan cancelled");
  EXPECT_THAT(profile_file_names(), IsEmpty());

  progress_.on_report = nullptr;
  Result<ScanResult> again = scan(root);
  ASSERT_OK(again);
  // The rescan after the cancel makes the drive's database, and the private file is gone.
  EXPECT_THAT(profile_file_names(), ElementsAre("New_Drive.db"));
  EXPECT_THAT(rows("New_Drive.db", "SELECT count(*), count(DISTINCT scan_id) FROM media_files", 2),
              ElementsAre("501|1"));
  EXPECT_THAT(rows("New_Drive.db", "SELECT total_files FROM scans", 1), ElementsAre("501"));
}

// A process that dies mid-scan leaves its private file behind; the next
// scan removes it, but never the file of a scan still running.
TEST_F(ScanDriveTest, ScanRemovesPrivateFilesOfDeadScansButNotOfRunningOnes) {
  fs::create_directories(profiles());
  const fs::path dead = private_database_path(profiles(), "dead");
  write_test_file(dead, "partial");
  write_test_file(fs::path(dead.native() + "-journal"), "journal");
  const fs::path running = private_database_path(profiles(), "running");
  Result<velmaris::fs::File> held = claim_private_database(running);
  ASSERT_OK(held);
  // A second claim on the same path fails with the system's file-exists error while the first is
  // held.
  EXPECT_ERR(claim_private_database(running), "File exists (os error 17)");

  const fs::path root = drives_ / "Fresh Drive";
  write_drive(root, 3);
  ASSERT_OK(scan(root));
  // The dead file and its journal are swept, while the file whose claim is still held stays.
  EXPECT_THAT(profile_file_names(), ElementsAre(running.filename().string(), "Fresh_Drive.db"));

  held->reset();                             // its scan ends without cleaning up, as a killed process would
  ASSERT_OK(scan(drives_ / "Fresh Drive"));  // a rescan sweeps too
  EXPECT_THAT(profile_file_names(), ElementsAre("Fresh_Drive.db"));
}

// Other commands on the drive never wait on a rescan's walk: its rows go to
// its private file, and the drive's database is written only at the end.
TEST_F(ScanDriveTest, RescanLeavesTheDriveDatabaseFreeWhileItWalks) {
  const fs::path root = drives_ / "Drive";
  write_drive(root, 501);
  ASSERT_OK(scan(root));
  const std::vector<std::string> older = rows("Drive.db", "SELECT id FROM scans", 1);
  ASSERT_EQ(older.size(), 1u);
  store_file_by_file();
  progress_.on_report = [&](const ScanProgress&) {
    inserted_.wait_for(500);  // the rescan's rows are going in now
    // The rescan's rows go only to its private file, so the drive's database still takes a write
    // lock at once.
    EXPECT_TRUE(can_write_now("Drive.db"));
    EXPECT_THAT(rows("Drive.db", "SELECT count(*) FROM media_files", 1), ElementsAre("501"));
    // A connection that never waits on a lock writes at once.
    Result<db::Connection> other = db::Connection::open(profiles() / "Drive.db");
    ASSERT_OK(other);
    ASSERT_OK(other->set_busy_timeout(std::chrono::milliseconds(0)));
    ASSERT_OK(other->execute("UPDATE scans SET drive_path = drive_path"));
    // The older scan is deleted during the walk, so afterwards the database holds only the
    // rescan's 501 rows.
    EXPECT_OK(db::delete_scan(older[0], "Drive"));
  };
  ASSERT_OK(scan(root));
  EXPECT_THAT(rows("Drive.db", "SELECT count(*), count(DISTINCT scan_id) FROM media_files", 2), ElementsAre("501|1"));
  EXPECT_THAT(rows("Drive.db", "SELECT count(*) FROM scans WHERE id = '" + older[0] + "'", 1), ElementsAre("0"));
  EXPECT_THAT(profile_file_names(), ElementsAre("Drive.db")) << "no private file left";
}

// A rescan that is cancelled during its walk, or whose rows the drive's
// database refuses at the end, leaves that database as it was.
TEST_F(ScanDriveTest, CancelledOrFailedRescanLeavesTheDatabaseAsItWas) {
  const fs::path root = drives_ / "Drive";
  write_drive(root, 501);
  ASSERT_OK(scan(root));
  const auto state = [&] {
    return rows("Drive.db", "SELECT (SELECT count(*) FROM scans), (SELECT count(*) FROM media_files)", 2);
  };
  const std::vector<std::string> before = state();

  store_file_by_file();
  progress_.on_report = [this](const ScanProgress&) {
    inserted_.wait_for(500);
    cancel_scan(scans_);
  };
  EXPECT_ERR(scan(root), "Scan cancelled");
  // The cancel mid-walk leaves the scan and file counts as they were and no private file behind.
  EXPECT_EQ(state(), before);
  EXPECT_THAT(profile_file_names(), ElementsAre("Drive.db"));

  progress_.on_report = nullptr;
  {
    Result<db::Connection> db = db::Connection::open(profiles() / "Drive.db");
    ASSERT_OK(db);
    ASSERT_OK(
        db->execute_batch("CREATE TRIGGER refuse BEFORE INSERT ON media_files WHEN NEW.filename = '400.mp3' "
                          "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
  }
  // 400.mp3 is refused only when the rows are copied into the drive's database; the counts stay as
  // before, and the write lock is free afterwards.
  EXPECT_ERR(scan(root), "Insert error: refused by test");
  EXPECT_EQ(state(), before);
  EXPECT_THAT(profile_file_names(), ElementsAre("Drive.db"));
  EXPECT_TRUE(can_write_now("Drive.db"));
}

// A rescan keeps its rows in a bare staging file; should the drive's
// database be gone when the walk ends, that file must not take its place: a
// whole profile database is made and receives the scan.
TEST_F(ScanDriveTest, RescanWhoseDatabaseVanishedDuringTheWalkStillMakesAWholeProfile) {
  const fs::path root = drives_ / "Drive";
  write_drive(root, 501);
  ASSERT_OK(scan(root));
  store_file_by_file();
  progress_.on_report = [this](const ScanProgress&) {
    inserted_.wait_for(500);
    ASSERT_TRUE(fs::remove(profiles() / "Drive.db"));  // removed by hand while the rescan walks
  };
  // The database is removed during the walk, yet the scan succeeds; the schema check below shows
  // the result is a whole profile database.
  ASSERT_OK(scan(root));
  ASSERT_OK(db::open_profile_db("Fresh"));
  const std::string schema = "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name";
  EXPECT_EQ(rows("Drive.db", schema, 3), rows("Fresh.db", schema, 3));
  EXPECT_THAT(rows("Drive.db", "SELECT count(*), count(DISTINCT scan_id) FROM media_files", 2), ElementsAre("501|1"));
  EXPECT_THAT(rows("Drive.db", "SELECT total_files FROM scans", 1), ElementsAre("501"));
  EXPECT_THAT(profile_file_names(), ElementsAre("Drive.db", "Fresh.db"));
}

TEST_F(ScanDriveTest, DatabaseCreatedByAnotherCommandDuringTheFirstScanReceivesIt) {
  const fs::path root = drives_ / "Drive";
  write_drive(root, 501);
  store_file_by_file();
  progress_.on_report = [this](const ScanProgress&) {
    inserted_.wait_for(500);
    // Another command stores a scan of the same drive name meanwhile.
    Result<db::Connection> other = db::open_profile_db("Drive");
    ASSERT_OK(other);
    ASSERT_OK(
        other->execute("INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
                       "music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms) "
                       "VALUES ('other', 'Drive', '/elsewhere/Drive', 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
  };
  Result<ScanResult> result = scan(root);
  ASSERT_OK(result);
  EXPECT_THAT(profile_file_names(), ElementsAre("Drive.db"));
  // The rowid order shows the other command's scan comes first and this scan's row is added after
  // it.
  EXPECT_THAT(rows("Drive.db", "SELECT drive_path, total_files FROM scans ORDER BY rowid", 2),
              ElementsAre("/elsewhere/Drive|0", root.string() + "|501"));
  EXPECT_THAT(rows("Drive.db",
                   "SELECT count(*) FROM media_files WHERE scan_id = (SELECT id FROM scans WHERE id <> 'other')", 1),
              ElementsAre("501"));
}

TEST_F(ScanDriveTest, FileIdsAreDistinctVersion4IdsAscendingInWalkOrder) {
  const fs::path root = drives_ / "Drive";
  // 1200 files per scan, checked over two scans of the same drive.
  write_drive(root, 1200);
  for (int scan_number = 0; scan_number < 2; ++scan_number) ASSERT_OK(scan(root));
  const std::vector<std::string> scans = rows("Drive.db", "SELECT id FROM scans ORDER BY rowid", 1);
  ASSERT_EQ(scans.size(), 2u);
  std::set<std::string> all_ids;
  for (const std::string& scan_id : scans) {
    SCOPED_TRACE(scan_id);
    const std::vector<std::string> ids =
        rows("Drive.db", "SELECT id FROM media_files WHERE scan_id = '" + scan_id + "' ORDER BY rowid", 1);
    ASSERT_EQ(ids.size(), 1200u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      ASSERT_TRUE(velmaris::testing::is_uuid_v4_text(ids[i])) << ids[i];
      if (i > 0) {
        // Ids compare as text, and within one scan they rise in rowid order.
        ASSERT_LT(ids[i - 1], ids[i]) << i;
      }
      all_ids.insert(ids[i]);
    }
  }
  EXPECT_EQ(all_ids.size(), 2400u) << "no id is shared between the scans";
}

// A rescan's ids, its scan's and its files', start above every id of the
// drive's database, so its rows append to the id indexes when they are
// copied in. The largest ids here lie high up, where a random start would
// seldom fall.
TEST_F(ScanDriveTest, RescanIdsFollowTheLargestIdOfTheDrive) {
  const fs::path root = drives_ / "Drive";
  write_drive(root, 600);
  ASSERT_OK(scan(root));
  {
    Result<db::Connection> db = db::Connection::open(profiles() / "Drive.db");
    ASSERT_OK(db);
    // These ids start with "efffffff", above any id the first scan stored, so later ids must go
    // beyond them.
    ASSERT_OK(db->execute_batch(
        "INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
        "music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms) "
        "VALUES ('efffffff-0000-4000-8000-000000000001', 'Drive', 'imported', 1, 0, 0, 0, 0, 0, 1, 0, 0);"
        "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type) "
        "VALUES ('efffffff-0000-4000-8000-000000000000', 'efffffff-0000-4000-8000-000000000001', 'x', 'x', '', "
        "0, 'other');"));
  }
  for (int rescan = 0; rescan < 2; ++rescan) {
    SCOPED_TRACE(rescan);
    // The maximum is read again before each rescan, so the second pass compares against the first
    // rescan's ids.
    const std::vector<std::string> largest = rows("Drive.db", "SELECT max(id) FROM media_files", 1);
    const std::vector<std::string> largest_scan = rows("Drive.db", "SELECT max(id) FROM scans", 1);
    ASSERT_OK(scan(root));
    // Text comparison: the newest scan's id must sort after the largest scan id stored before it.
    EXPECT_THAT(rows("Drive.db", "SELECT id > '" + largest_scan.at(0) + "' FROM scans ORDER BY rowid DESC LIMIT 1", 1),
                ElementsAre("1"));
    EXPECT_THAT(rows("Drive.db",
                     "SELECT count(*) FROM media_files WHERE scan_id = (SELECT id FROM scans ORDER BY rowid DESC "
                     "LIMIT 1) AND id > '" +
                         largest.at(0) + "'",
                     1),
                ElementsAre("600"));
  }
}

TEST(ScanResultTest, JsonFormIsFieldsInOrderWithIssueNames) {
  ScanResult result;
  result.drive_name = "DJ";
  result.drive_path = "/Volumes/DJ/";
  result.total_files = 2;
  result.scan_duration_ms = 15;
  result.folder_warnings.push_back(
      FolderWarning{"/Volumes/DJ/Hits.", "Hits.", FolderIssue::kTrailingDot, "Folder 'Hits.' has a trailing dot"});
  // The JSON keeps the fields in the order written here, with zero counts included and the issue
  // given by its name.
  EXPECT_EQ(json::write_compact(result),
            R"({"drive_name":"DJ","drive_path":"/Volumes/DJ/","total_files":2,"total_size_bytes":0,)"
            R"("karaoke_count":0,"music_video_count":0,"audio_count":0,"visual_count":0,"other_count":0,)"
            R"("corrupt_count":0,"scan_duration_ms":15,"resource_fork_files_skipped":0,"folder_warnings":)"
            R"([{"path":"/Volumes/DJ/Hits.","folder_name":"Hits.","issue":"trailing_dot",)"
            R"("description":"Folder 'Hits.' has a trailing dot"}]})");
  EXPECT_EQ(json::write_compact(ScanProgress{500, "/Volumes/DJ/a.mp3", "scanning"}),
            R"({"files_scanned":500,"current_path":"/Volumes/DJ/a.mp3","phase":"scanning"})");
}

}  // namespace
}  // namespace velmaris::scanner
