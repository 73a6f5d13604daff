/*
 * Tests ScanWriter, which opens a transaction on a profile connection in begin, inserts file rows
 * through add_file or add_files, and writes the scan row and commits in commit. Nothing may be
 * stored unless commit succeeds. After any failure the transaction is rolled back, and further
 * calls report "the scan's transaction is no longer open". Rows added in batches must match rows
 * added one at a time. The fixture holds one connection to the "Gig Drive" profile, and checks
 * read the drive file through a second connection.
 */
#include "db/scan_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/profile_db.h"
#include "profile_test_fixture.h"
#include "support/assert_ok.h"
#include "support/uuid_form.h"

namespace velmaris::db {
namespace {

class ScanWriterTest : public ProfileTest {
 protected:
  // open_profile_db creates the drive's schema; the connection is kept in an optional so TearDown
  // can close it before the base fixture's TearDown runs.
  void SetUp() override {
    ProfileTest::SetUp();
    Result<Connection> db = open_profile_db("Gig Drive");
    ASSERT_OK(db);
    db_.emplace(std::move(*db));
  }
  void TearDown() override {
    db_.reset();
    ProfileTest::TearDown();
  }

  // Fills every column with a distinct non-default value, so the round trip checks each one.
  static ScanFileRow karaoke_file() {
    ScanFileRow file;
    file.filename = "SC8125-01 - Artist - Title.zip";
    file.path = "/media/Gig Drive/SC8125-01 - Artist - Title.zip";
    file.extension = "zip";
    file.size_bytes = 123456;
    file.media_type = "karaoke";
    file.artist = "Artist";
    file.title = "Title";
    file.brand = "SC";
    file.is_corrupt = false;
    file.content_tag = "karaoke_video";
    return file;
  }

  // Leaves extension, size and the optional texts at their defaults, but marks the file corrupt so
  // it is stored as 1.
  static ScanFileRow plain_file(std::string_view name) {
    ScanFileRow file;
    file.filename = name;
    file.path = name;
    file.media_type = "other";
    file.is_corrupt = true;
    return file;
  }

  // Each count holds a different value, so a swapped column shows up as a mismatch.
  static ScanRow scan_row() {
    ScanRow row;
    row.drive_name = "Gig Drive";
    row.drive_path = "/media/Gig Drive";
    row.total_files = 2;
    row.total_size_bytes = 123456;
    row.karaoke_count = 1;
    row.music_video_count = 2;
    row.audio_count = 3;
    row.visual_count = 4;
    row.other_count = 5;
    row.corrupt_count = 6;
    row.scan_duration_ms = 789;
    return row;
  }

  // Besides empty tables, this requires the writer's connection to be out of its transaction,
  // which means a rollback happened rather than a commit still pending.
  void expect_nothing_stored() {
    Connection check = open_file(profiles() / "Gig_Drive.db");
    EXPECT_EQ(count_rows(check, "SELECT COUNT(*) FROM scans"), 0);
    EXPECT_EQ(count_rows(check, "SELECT COUNT(*) FROM media_files"), 0);
    EXPECT_FALSE(db_->in_transaction());
  }

  std::optional<Connection> db_;
};

TEST_F(ScanWriterTest, StoresTheScanRowAndEveryFileRow) {
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "scan-1");
  ASSERT_OK(writer);
  ASSERT_OK(writer->add_file(karaoke_file()));
  ASSERT_OK(writer->add_file(plain_file("bare")));
  EXPECT_EQ(writer->files_added(), 2u);
  ASSERT_OK(writer->commit(scan_row()));

  Connection check = open_file(profiles() / "Gig_Drive.db");
  // The GLOB column yields 1 when scanned_at has the form YYYY-MM-DD HH:MM:SS.
  Result<Statement> scan = check.prepare(
      "SELECT id, drive_name, drive_path, total_files, total_size_bytes, karaoke_count, "
      "music_video_count,"
      " audio_count, visual_count, other_count, corrupt_count, scan_duration_ms,"
      " scanned_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
      "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"
      " FROM scans");
  ASSERT_OK(scan);
  ASSERT_OK(scan->step_to_row());
  EXPECT_EQ(*scan->text(0), "scan-1");
  EXPECT_EQ(*scan->text(1), "Gig Drive");
  EXPECT_EQ(*scan->text(2), "/media/Gig Drive");
  // Columns 3 to 10 are read against expected[column - 3]; for example column 5, karaoke_count,
  // must be 1.
  for (int column = 3; column <= 10; ++column) {
    const std::int64_t expected[] = {2, 123456, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(*scan->int64(column), expected[column - 3]) << column;
  }
  EXPECT_EQ(*scan->int64(11), 789);
  EXPECT_EQ(*scan->int64(12), 1) << "scanned_at is the column default";

  Result<Statement> files = check.prepare(
      "SELECT id, scan_id, filename, path, extension, size_bytes, media_type, artist, title, "
      "brand, is_corrupt,"
      " content_tag FROM media_files ORDER BY rowid");
  ASSERT_OK(files);
  std::set<std::string> ids;
  ASSERT_OK(files->step_to_row());
  ids.insert(*files->text(0));
  // An id the writer generates must be UUID version 4 text.
  EXPECT_TRUE(testing::is_uuid_v4_text(*files->text(0))) << *files->text(0);
  EXPECT_EQ(*files->text(1), "scan-1");
  EXPECT_EQ(*files->text(2), "SC8125-01 - Artist - Title.zip");
  EXPECT_EQ(*files->text(3), "/media/Gig Drive/SC8125-01 - Artist - Title.zip");
  EXPECT_EQ(*files->text(4), "zip");
  EXPECT_EQ(*files->int64(5), 123456);
  EXPECT_EQ(*files->text(6), "karaoke");
  EXPECT_EQ(*files->optional_text(7), "Artist");
  EXPECT_EQ(*files->optional_text(8), "Title");
  EXPECT_EQ(*files->optional_text(9), "SC");
  EXPECT_EQ(*files->int64(10), 0);
  EXPECT_EQ(*files->optional_text(11), "karaoke_video");

  ASSERT_OK(files->step_to_row());
  ids.insert(*files->text(0));
  EXPECT_EQ(*files->text(2), "bare");
  EXPECT_EQ(*files->text(4), "") << "an empty extension is the empty text, not NULL";
  EXPECT_EQ(*files->int64(5), 0);
  EXPECT_EQ(*files->optional_text(7), std::nullopt);
  EXPECT_EQ(*files->optional_text(8), std::nullopt);
  EXPECT_EQ(*files->optional_text(9), std::nullopt);
  EXPECT_EQ(*files->int64(10), 1);
  EXPECT_EQ(*files->optional_text(11), std::nullopt);
  EXPECT_EQ(ids.size(), 2u) << "each file has its own id";
}

// Rows handed over together go in several to a statement; each must land
// exactly as add_file would store it, in the order given, across the
// statements' seams and in the rows left over at the end, with the ids it
// was given or, without one, a new id of its own.
TEST_F(ScanWriterTest, FilesAddedTogetherAreStoredAsOneByOneInTheirOrder) {
  // The cases cover one row, exactly one full statement, two full statements plus 7 rows left
  // over, and that same size again with ids left for the writer to make.
  constexpr std::size_t kPerStatement = MediaFileInsert::kRowsPerStatement;
  const struct {
    std::size_t count;
    bool given_ids;
  } cases[] = {{1, true}, {kPerStatement, true}, {2 * kPerStatement + 7, true}, {2 * kPerStatement + 7, false}};
  // The counter rises once per store call, so each case's batched scan is scan_number - 1 once
  // both runs are done; the first case, for example, uses scan-1 and scan-2.
  int scan_number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << (c.given_ids ? " rows with ids" : " rows without ids"));
    const auto store = [&](bool together) {
      const std::string scan_id = "scan-" + std::to_string(++scan_number);
      // The reserve stops emplace_back from reallocating and leaving the rows' pointers into these
      // texts dangling.
      std::vector<std::string> texts;  // the ids and names the rows point into
      texts.reserve(2 * c.count);
      std::vector<ScanFileRow> files;
      for (std::size_t i = 0; i < c.count; ++i) {
        // Every third row is a karaoke row, so nullable columns alternate between values and NULL
        // across statement seams; plain_file's empty name is overwritten below.
        ScanFileRow file = i % 3 == 0 ? karaoke_file() : plain_file("");
        file.filename = texts.emplace_back("file " + std::to_string(i));
        file.path = file.filename;
        file.size_bytes = i;
        if (c.given_ids) file.id = texts.emplace_back(scan_id + "-" + std::to_string(1000 + i));
        files.push_back(file);
      }
      Result<ScanWriter> writer = ScanWriter::begin(*db_, scan_id);
      EXPECT_TRUE(writer.has_value());
      // On a failed begin the id is still returned, so stored yields no rows and the size
      // assertion reports it.
      if (!writer) return scan_id;
      if (together) {
        EXPECT_OK(writer->add_files(files));
      } else {
        for (const ScanFileRow& file : files) EXPECT_OK(writer->add_file(file));
      }
      EXPECT_EQ(writer->files_added(), c.count);
      EXPECT_OK(writer->commit(scan_row()));
      return scan_id;
    };
    // Reads the scan's rows with every value cast to text and NULL shown as 'NULL', joined with
    // "|". Two vectors can then be compared whole. Ids are kept apart because generated ids differ
    // between the two runs.
    const auto stored = [&](const std::string& scan_id) {
      std::vector<std::string> rows;
      std::vector<std::string> ids;
      Connection check = open_file(profiles() / "Gig_Drive.db");
      Result<Statement> query = check.prepare(
          "SELECT id, filename, path, extension, CAST(size_bytes AS TEXT), media_type, ifnull(artist, 'NULL'),"
          " ifnull(title, 'NULL'), ifnull(brand, 'NULL'), CAST(is_corrupt AS TEXT), ifnull(content_tag, 'NULL')"
          " FROM media_files WHERE scan_id = ?1 ORDER BY rowid");
      EXPECT_TRUE(query.has_value());
      if (!query || !query->bind_text(1, scan_id)) return std::pair(rows, ids);
      while (*query->step()) {
        ids.push_back(*query->text(0));
        std::string row;
        for (int column = 1; column <= 10; ++column) row += *query->text(column) + "|";
        rows.push_back(row);
      }
      return std::pair(rows, ids);
    };
    const auto [together_rows, together_ids] = stored(store(true));
    const auto [alone_rows, alone_ids] = stored(store(false));
    ASSERT_EQ(together_rows.size(), c.count);
    EXPECT_EQ(together_rows, alone_rows);
    for (std::size_t i = 0; i < c.count; ++i) {
      // The row at index i must carry the name "file i", proving the order given was kept.
      ASSERT_TRUE(together_rows[i].starts_with("file " + std::to_string(i) + "|")) << i;
      if (c.given_ids) {
        EXPECT_EQ(together_ids[i], "scan-" + std::to_string(scan_number - 1) + "-" + std::to_string(1000 + i));
      } else {
        EXPECT_TRUE(testing::is_uuid_v4_text(together_ids[i])) << together_ids[i];
        if (i > 0) {
          EXPECT_LT(together_ids[i - 1], together_ids[i]) << "new ids ascend in the rows' order";
        }
      }
    }
  }
}

// A row refused in the middle of a statement of several rows fails the scan
// like a row added alone: nothing of it is stored.
TEST_F(ScanWriterTest, ARowRefusedAmongFilesAddedTogetherStoresNothingOfTheScan) {
  // The refused row sits in the second statement, after the first statement's rows are already
  // inserted, so those rows must be rolled back too.
  exec(*db_,
       "CREATE TRIGGER refuse BEFORE INSERT ON media_files WHEN NEW.filename = 'refused'"
       " BEGIN SELECT RAISE(ABORT, 'file refused'); END;");
  std::vector<ScanFileRow> files(2 * MediaFileInsert::kRowsPerStatement, karaoke_file());
  files[MediaFileInsert::kRowsPerStatement + 3] = plain_file("refused");
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "scan-1");
  ASSERT_OK(writer);
  EXPECT_ERR(writer->add_files(files), "Insert error: file refused");
  expect_nothing_stored();
  // A second attempt with the same rows reports that the transaction is closed instead of
  // retrying.
  EXPECT_ERR(writer->add_files(files), "Insert error: the scan's transaction is no longer open");
}

// An id set on the row before add_file is stored as given instead of a generated one.
TEST_F(ScanWriterTest, AFileKeepsTheIdItsWalkGaveIt) {
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "scan-1");
  ASSERT_OK(writer);
  ScanFileRow file = karaoke_file();
  file.id = "0f0e0d0c-0b0a-4908-8706-050403020100";
  ASSERT_OK(writer->add_file(file));
  ASSERT_OK(writer->commit(scan_row()));
  Connection check = open_file(profiles() / "Gig_Drive.db");
  EXPECT_EQ(count_rows(check, "SELECT COUNT(*) FROM media_files WHERE id = '0f0e0d0c-0b0a-4908-8706-050403020100'"), 1);
}

TEST_F(ScanWriterTest, AnEmptyScanStoresItsRowAlone) {
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "empty");
  ASSERT_OK(writer);
  // Fields not named keep their defaults, so total_files is 0 and no file rows exist.
  ASSERT_OK(writer->commit(ScanRow{.drive_name = "Gig Drive", .drive_path = "/media/Gig Drive"}));
  Connection check = open_file(profiles() / "Gig_Drive.db");
  EXPECT_EQ(count_rows(check, "SELECT COUNT(*) FROM scans WHERE total_files = 0"), 1);
  EXPECT_EQ(count_rows(check, "SELECT COUNT(*) FROM media_files"), 0);
}

// The writer is destroyed at the end of the block without commit, which must roll back its file
// row.
TEST_F(ScanWriterTest, AScanDroppedBeforeCommitStoresNothing) {
  {
    Result<ScanWriter> writer = ScanWriter::begin(*db_, "cancelled");
    ASSERT_OK(writer);
    ASSERT_OK(writer->add_file(karaoke_file()));
  }
  expect_nothing_stored();

  // The connection is usable again: the next scan goes through.
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "next");
  ASSERT_OK(writer);
  ASSERT_OK(writer->add_file(karaoke_file()));
  ASSERT_OK(writer->commit(scan_row()));
}

TEST_F(ScanWriterTest, ARejectedFileRowStoresNothingOfTheScan) {
  exec(*db_,
       "CREATE TRIGGER refuse BEFORE INSERT ON media_files WHEN NEW.filename = 'refused'"
       " BEGIN SELECT RAISE(ABORT, 'file refused'); END;");
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "scan-1");
  ASSERT_OK(writer);
  ASSERT_OK(writer->add_file(karaoke_file()));
  EXPECT_ERR(writer->add_file(plain_file("refused")), "Insert error: file refused");
  expect_nothing_stored();
  EXPECT_ERR(writer->add_file(karaoke_file()), "Insert error: the scan's transaction is no longer open");
  EXPECT_ERR(writer->commit(scan_row()), "Commit error: the scan's transaction is no longer open");
  expect_nothing_stored();
}

// The scan row is inserted during commit, and its refusal must take the already-added file rows
// with it.
TEST_F(ScanWriterTest, ARejectedScanRowStoresNoFiles) {
  exec(*db_,
       "CREATE TRIGGER refuse BEFORE INSERT ON scans BEGIN SELECT RAISE(ABORT, 'scan refused'); "
       "END;");
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "scan-1");
  ASSERT_OK(writer);
  ASSERT_OK(writer->add_file(karaoke_file()));
  EXPECT_ERR(writer->commit(scan_row()), "Failed to save scan: scan refused");
  expect_nothing_stored();
}

// UINT64_MAX is above the largest signed 64-bit value, so it is refused when bound, with the value
// in the message. The rollback lets a second writer begin on the same connection.
TEST_F(ScanWriterTest, AValueTooLargeForTheDatabaseIsRejected) {
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "scan-1");
  ASSERT_OK(writer);
  ScanFileRow huge = karaoke_file();
  huge.size_bytes = UINT64_MAX;
  EXPECT_ERR(writer->add_file(huge), "Insert error: Integer 18446744073709551615 is too large to store");
  expect_nothing_stored();

  Result<ScanWriter> second = ScanWriter::begin(*db_, "scan-2");
  ASSERT_OK(second);
  ScanRow row = scan_row();
  row.total_size_bytes = UINT64_MAX;
  EXPECT_ERR(second->commit(row), "Failed to save scan: Integer 18446744073709551615 is too large to store");
  expect_nothing_stored();
}

TEST_F(ScanWriterTest, AFailedCommitStoresNothing) {
  // A row that breaks a foreign key, slipped in by a trigger, is caught when
  // the deferred keys are checked at commit.
  exec(*db_,
       "CREATE TRIGGER orphan AFTER INSERT ON scans BEGIN"
       " INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
       " VALUES ('orphan', 'no-such-scan', '', '', '', 0, 'other'); END;");
  Result<ScanWriter> writer = ScanWriter::begin(*db_, "scan-1");
  ASSERT_OK(writer);
  ASSERT_OK(writer->add_file(karaoke_file()));
  EXPECT_ERR(writer->commit(scan_row()), "Commit error: FOREIGN KEY constraint failed");
  expect_nothing_stored();
}

// The prefixes tell the failure apart: "Transaction error" when a transaction is already open,
// "Prepare error" when the file insert cannot be prepared. The last check shows that a prepare
// failure leaves no transaction open.
TEST_F(ScanWriterTest, BeginAndPrepareFailuresHaveTheirTexts) {
  {
    Result<Transaction> outer = Transaction::begin(*db_);
    ASSERT_OK(outer);
    EXPECT_ERR(ScanWriter::begin(*db_, "scan-1"), "Transaction error: cannot start a transaction within a transaction");
  }
  exec(*db_, "DROP TABLE media_files");
  EXPECT_ERR(ScanWriter::begin(*db_, "scan-1"), "Prepare error: no such table: media_files");
  EXPECT_FALSE(db_->in_transaction());
}

// Two scans of the same drive both stay, each with its own file row.
TEST_F(ScanWriterTest, ASecondScanAddsRowsAndReplacesNothing) {
  for (const char* id : {"scan-1", "scan-2"}) {
    Result<ScanWriter> writer = ScanWriter::begin(*db_, id);
    ASSERT_OK(writer);
    ASSERT_OK(writer->add_file(karaoke_file()));
    ASSERT_OK(writer->commit(scan_row()));
  }
  Connection check = open_file(profiles() / "Gig_Drive.db");
  EXPECT_EQ(count_rows(check, "SELECT COUNT(*) FROM scans"), 2);
  EXPECT_EQ(count_rows(check, "SELECT COUNT(DISTINCT scan_id) FROM media_files"), 2);
}

}  // namespace
}  // namespace velmaris::db
