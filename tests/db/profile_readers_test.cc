#include "db/profile_readers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/comparison_fixture.h"
#include "db/drive_comparison.h"
#include "db/multi_drive_comparison.h"
#include "db/scan_changelog.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

class ProfileReadersTest : public ComparisonTest {
 protected:
  // A writer of `drive`'s database that takes the write lock at once and
  // gives up at once when it cannot have a lock.
  static Connection writer(const std::string& drive) {
    Result<Connection> db = open_profile_db(drive);
    EXPECT_TRUE(db.has_value()) << db.error();
    EXPECT_TRUE(db->set_busy_timeout(std::chrono::milliseconds(0)).has_value());
    return std::move(*db);
  }

  // Whether a writer could take `drive`'s database whole right now, that is
  // whether no other connection holds a read lock on it.
  static bool nobody_reads(const std::string& drive) {
    Connection probe = writer(drive);
    Status exclusive = probe.execute("BEGIN EXCLUSIVE");
    if (!exclusive) return false;
    EXPECT_TRUE(probe.execute("ROLLBACK").has_value());
    return true;
  }

  static void read_a_scan(Connection& db, const std::string& scan_id) {
    ASSERT_OK(load_scan_summary(db, scan_id));
    ASSERT_OK(load_scan_files(db, scan_id));
  }
};

TEST_F(ProfileReadersTest, DrivesOfOneDatabaseFileShareOneConnection) {
  struct Case {
    std::vector<std::string> names;
    bool shared;
  };
  const Case cases[] = {
      {{"KJ", "KJ"}, true},
      {{"My Drive", "My_Drive"}, true},  // both become My_Drive.db
      {{"KJ", "Gig"}, false},
      {{"KJ", "kj"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0] + " and " + c.names[1]);
    ProfileReaders readers(c.names);
    Result<Connection*> first = readers.open(0);
    ASSERT_OK(first);
    Result<Connection*> second = readers.open(1);
    ASSERT_OK(second);
    EXPECT_EQ(readers.share_database(0, 1), c.shared);
    EXPECT_EQ(*first == *second, c.shared);
  }
}

TEST_F(ProfileReadersTest, ADatabaseIsReadUntilItsLastDriveIsDone) {
  store("KJ", "s1", "/media/KJ", {{"/media/KJ/a.mp3"}});
  store("Gig", "g1", "/media/Gig", {{"/media/Gig/a.mp3"}});
  ProfileReaders readers({"KJ", "Gig", "KJ"});
  Result<Connection*> kj = readers.open(0);
  ASSERT_OK(kj);
  read_a_scan(**kj, "s1");
  readers.done(0);  // KJ is read again by the third drive
  EXPECT_FALSE(nobody_reads("KJ"));
  Result<Connection*> gig = readers.open(1);
  ASSERT_OK(gig);
  read_a_scan(**gig, "g1");
  readers.done(1);
  EXPECT_TRUE(nobody_reads("Gig"));
  Result<Connection*> kj_again = readers.open(2);
  ASSERT_OK(kj_again);
  EXPECT_EQ(*kj_again, *kj);
  readers.done(2);
  EXPECT_TRUE(nobody_reads("KJ"));
}

// A scan of the drive commits while the first of its two scans is being
// read: the writer holds the lock that bars new readers, waiting for this
// one. The second scan is read through the same connection, which needs no
// new lock; a second connection would wait for the writer, which waits for
// the first: a deadlock until the busy timeout.
TEST_F(ProfileReadersTest, TheSecondScanOfADriveIsReadWhileAWriterWaitsToCommit) {
  store("KJ", "s1", "/media/KJ", {{"/media/KJ/a.mp3"}, {"/media/KJ/b.mp3"}});
  store("KJ", "s2", "/media/KJ", {{"/media/KJ/a.mp3"}});
  ProfileReaders readers({"KJ", "KJ"});
  Result<Connection*> master = readers.open(0);
  ASSERT_OK(master);
  read_a_scan(**master, "s1");

  Connection scan = writer("KJ");
  ASSERT_OK(scan.execute("BEGIN IMMEDIATE"));
  ASSERT_OK(
      scan.execute("INSERT INTO scans (id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
                   "music_video_count, audio_count, visual_count, other_count, corrupt_count, scan_duration_ms) "
                   "VALUES ('s3', 'KJ', '/media/KJ', 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
  EXPECT_ERR(scan.execute("COMMIT"), "database is locked");  // waits for the reader, barring new ones

  Result<Connection*> compare = readers.open(1);
  ASSERT_OK(compare);
  read_a_scan(**compare, "s2");
  readers.done(1);
  ASSERT_OK(scan.execute("COMMIT"));
}

// The comparisons of two scans of one drive while a scan of that drive
// stores its rows and commits: whichever comes first, both succeed.
TEST_F(ProfileReadersTest, TwoScansOfADriveCompareWhileAScanOfItCommits) {
  store("KJ", "s1", "/media/KJ", {{"/media/KJ/Pop/a.mp3"}, {"/media/KJ/Pop/b.mp3"}});
  store("KJ", "s2", "/media/KJ", {{"/media/KJ/Pop/a.mp3"}, {"/media/KJ/Rock/c.mp3"}});
  struct Case {
    const char* name;
    std::function<Status()> run;
  };
  const Case cases[] = {
      {"compare_drives",
       [] {
         Result<ComparisonResult> result = compare_drives("s1", "KJ", "s2", "KJ");
         if (!result) return Status(Err(result.error()));
         EXPECT_EQ(result->matching_files, 1u);
         return Ok();
       }},
      {"generate_changelog",
       [] {
         Result<Changelog> log = generate_changelog("s2", "s1", "KJ");
         if (!log) return Status(Err(log.error()));
         EXPECT_EQ(log->summary, "1 files added, 1 files removed");
         return Ok();
       }},
      {"compare_multi_drives",
       [] {
         Result<MultiDriveComparison> result = compare_multi_drives({{"s1", "KJ"}, {"s2", "KJ"}, {"s1", "KJ"}});
         if (!result) return Status(Err(result.error()));
         EXPECT_EQ(result->files_on_all_drives, 1u);
         return Ok();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scan_id = std::string("new-") + c.name;
    Result<Connection> db = open_profile_db("KJ");
    ASSERT_OK(db);
    Result<ScanWriter> scan = ScanWriter::begin(*db, scan_id);
    ASSERT_OK(scan);
    ScanFileRow row;
    row.filename = "d.mp3";
    row.path = "/media/KJ/d.mp3";
    row.extension = "mp3";
    row.media_type = "audio";
    ASSERT_OK(scan->add_file(row));  // the scan now holds the write lock

    Status compared = Ok();
    std::thread comparison([&] { compared = c.run(); });
    Status committed = scan->commit(ScanRow{.drive_name = "KJ", .drive_path = "/media/KJ", .total_files = 1});
    comparison.join();
    EXPECT_OK(compared);
    EXPECT_OK(committed);
  }
}

}  // namespace
}  // namespace velmaris::db
