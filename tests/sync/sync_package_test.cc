/*
 * Tests the sync package. format_package_size turns byte counts into KB, MB, GB or TB text.
 * diff_sync_package compares a source scan with a target scan stored in the profile database and
 * lists the source files whose names the target lacks. build_sync_package copies those files flat
 * into one output folder and writes a manifest there. Each test first writes the scans it needs as
 * raw SQL through the fixture's store, then previews or builds. Faults come from a fault-injecting
 * file system or a small tmpfs.
 */
#include "sync/sync_package.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/fs/fault_injecting_file_system.h"
#include "core/fs/posix_file_system.h"
#include "db/profile_test_fixture.h"
#include "support/assert_ok.h"
#include "support/small_tmpfs.h"
#include "support/temp_folder.h"

namespace velmaris::sync {
namespace {

using testing::read_test_file;
using testing::tree_snapshot;
using testing::write_test_file;
using Snapshot = std::map<std::string, std::string>;

// Sizes below 1 MiB are whole kilobytes rounded down, so 1023 gives 0 KB and 1048575 gives 1023
// KB. From 1 MiB on, one decimal is shown. The unit follows the raw byte count, so 1073741823
// bytes, one short of 1 GiB, still reads 1024.0 MB.
TEST(FormatPackageSize, Edges) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{0, "0 KB"},
                                         {1023, "0 KB"},
                                         {1024, "1 KB"},
                                         {1048575, "1023 KB"},
                                         {1048576, "1.0 MB"},
                                         {1572864, "1.5 MB"},
                                         {1073741823, "1024.0 MB"},
                                         {1073741824, "1.0 GB"},
                                         {5ULL << 40, "5.0 TB"}}) {
    // Names the byte count of the failing case, since all cases share one loop.
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(format_package_size(c.bytes), c.text);
  }
}

// One row of media_files, written as SQL values ("NULL", numbers, quoted text).
struct Row {
  std::string filename;
  std::string path;
  // The default "1" is a one-byte size. Tests set "-5" to make a row that the diff cannot read.
  std::string size = "1";
  // A nonzero value marks the file corrupt, which keeps it out of the preview list and out of the
  // package.
  int corrupt = 0;
};

// Each store call adds one scan with its rows, and a drive can hold several scans, so later tests
// add s2 and s3 beside s1.
class SyncPackageTest : public db::ProfileTest {
 protected:
  // Stores a scan of `drive` holding `rows`; filename and path are inserted
  // as given (quote them for text).
  void store(const std::string& drive, const std::string& scan_id, const std::vector<Row>& rows) {
    // The scan is recorded before its media_files rows are inserted.
    store_scan(drive, scan_id);
    Result<db::Connection> database = db::open_profile_db(drive);
    ASSERT_OK(database);
    // All rows of one call go in as a single transaction.
    std::string sql = "BEGIN;";
    // Row ids are "<scan_id>-1", "<scan_id>-2" and so on, counted per call, so rows of different
    // scans never share an id.
    int id = 0;
    for (const Row& row : rows) {
      sql += fmt::format(
          "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type, is_corrupt)"
          " VALUES ('{}-{}', '{}', {}, {}, 'mp3', {}, 'audio', {});",
          scan_id, ++id, scan_id, row.filename, row.path, row.size, row.corrupt);
    }
    sql += "COMMIT;";
    exec(*database, sql);
  }

  // The filename is the text after the last slash, or the whole path when there is none: rfind
  // gives npos, and npos + 1 wraps to 0. Both values are quoted as SQL text.
  static Row file(const std::string& path, std::uint64_t size = 1, int corrupt = 0) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return Row{fmt::format("'{}'", name), fmt::format("'{}'", path), std::to_string(size), corrupt};
  }

  // Every preview compares scan s1 on drive Source against scan t1 on drive Target.
  Result<SyncPackagePreview> preview() { return diff_sync_package("s1", "Source", "t1", "Target"); }

  static std::vector<std::string> paths(const SyncPackagePreview& preview) {
    std::vector<std::string> paths;
    for (const PackageFile& file : preview.files) paths.push_back(file.path);
    return paths;
  }
};

// Matching is by file name alone and is case-sensitive: same.mp3 is found in another target
// folder, but song.mp3 does not match Song.mp3. Paths sort bytewise, so "/m/B" comes before
// "/m/a", and "é" comes after "z".
TEST_F(SyncPackageTest, ListsByNameAloneInBytewisePathOrder) {
  store("Source", "s1",
        {file("/m/a/Song.mp3", 10), file("/m/Pop/same.mp3"), file("/m/z/é.mp3", 20), file("/m/B/x.mp3", 30),
         file("/m/B/x.mp3.old", 40), file("/m/bad.mp3", 99, 1), file("/m/c/seen.mp3")});
  store("Target", "t1", {file("/t/song.mp3"), file("/t/Rock/same.mp3"), file("/t/seen.mp3", 1, 1)});
  auto result = preview();
  ASSERT_OK(result);
  EXPECT_EQ(result->source_drive, "Source");
  EXPECT_EQ(result->target_drive, "Target");
  // x.mp3 sorts before x.mp3.old because a prefix comes first.
  EXPECT_EQ(paths(*result), (std::vector<std::string>{"/m/B/x.mp3", "/m/B/x.mp3.old", "/m/a/Song.mp3", "/m/z/é.mp3"}));
  EXPECT_EQ(result->files_to_copy, 4u);
  EXPECT_EQ(result->corrupt_left_out, 1u);  // bad.mp3; the corrupt seen.mp3 of the target still counts as there
  // 10 + 20 + 30 + 40 = 100 bytes, which is under 1 KB, hence "0 KB". The corrupt bad.mp3 adds
  // nothing.
  EXPECT_EQ(result->total_bytes, 100u);
  EXPECT_EQ(result->total_display, "0 KB");
  // Index 2 of the sorted list is /m/a/Song.mp3.
  EXPECT_EQ(result->files[2].filename, "Song.mp3");
  EXPECT_EQ(result->files[2].media_type, "audio");
  EXPECT_EQ(result->files[2].size_bytes, 10u);
}

// What a killed copy or move left on a drive, recorded by an older scan, is
// neither a file to package nor one the target holds; a name that only
// resembles ours is the user's.
TEST_F(SyncPackageTest, RowsOfOurTemporaryFilesAndFoldersCountNowhere) {
  // Only names of the form ".<name>.velmaris-tmp-" followed by sixteen hex digits count as
  // temporary, whether folder or file. The XYZ suffix does not fit that form, so 3.mp3 is listed.
  store("Source", "s1",
        {file("/m/Live/1.mp3"), file("/m/.Live.velmaris-tmp-0123456789abcdef/2.mp3"),
         file("/m/.Live.velmaris-tmp-0123456789abcdef/Deep/bad.mp3", 1, 1),
         file("/m/.a.mp3.velmaris-tmp-fedcba9876543210"), file("/m/.Live.velmaris-tmp-XYZ/3.mp3")});
  // The target's temporary folder does not make 1.mp3 present, so /m/Live/1.mp3 is still listed.
  store("Target", "t1", {file("/t/.x.velmaris-tmp-0123456789abcdef/1.mp3")});
  auto result = preview();
  ASSERT_OK(result);
  EXPECT_EQ(paths(*result), (std::vector<std::string>{"/m/.Live.velmaris-tmp-XYZ/3.mp3", "/m/Live/1.mp3"}));
  EXPECT_EQ(result->files_to_copy, 2u);
  // The corrupt bad.mp3 inside a temporary folder is not counted as left out either.
  EXPECT_EQ(result->corrupt_left_out, 0u);
}

TEST_F(SyncPackageTest, CountsCoverAllWhileTheListHoldsTheFirstFiveHundred) {
  std::vector<Row> rows;
  // Rows go in from 699 down to 0, so the listed order comes from the sort, not from insertion.
  for (int i = 699; i >= 0; --i) rows.push_back(file(fmt::format("/m/{:03}.mp3", i), 1024));
  store("Source", "s1", rows);
  auto result = preview();  // the target scan has no row at all
  ASSERT_OK(result);
  EXPECT_EQ(result->files_to_copy, 700u);
  EXPECT_EQ(result->total_bytes, 700u * 1024);
  // 700 × 1024 = 716800 bytes, which is below 1 MiB and shows as 700 KB.
  EXPECT_EQ(result->total_display, "700 KB");
  // The list stops at 500 entries, while files_to_copy and total_bytes still cover all 700 rows.
  ASSERT_EQ(result->files.size(), 500u);
  EXPECT_EQ(result->files.front().path, "/m/000.mp3");
  EXPECT_EQ(result->files.back().path, "/m/499.mp3");
}

TEST_F(SyncPackageTest, UnreadableRows) {
  // A target name that is not text is skipped: that file counts as missing.
  store("Target", "t1", {Row{"X'3432'", "'/t/42'"}, file("/t/b.mp3")});
  store("Source", "s1", {file("/m/42"), file("/m/b.mp3")});
  auto listed = preview();
  ASSERT_OK(listed);
  // b.mp3 is matched by the target's readable row. Only /m/42 has no readable counterpart.
  EXPECT_EQ(paths(*listed), std::vector<std::string>{"/m/42"});

  // A corrupt source row is only counted, when its name can be read.
  store("Source", "s3", {file("/m/c.mp3", 0, 1), Row{"X'3433'", "'/m/43'", "-5", 1}});
  // The corrupt row with a blob name and size -5 is neither counted nor an error. Only c.mp3 is
  // counted.
  auto corrupt = diff_sync_package("s3", "Source", "t1", "Target");
  ASSERT_OK(corrupt);
  EXPECT_EQ(corrupt->files_to_copy, 0u);
  EXPECT_EQ(corrupt->corrupt_left_out, 1u);

  // A source row that cannot be read ends the preview.
  store("Source", "s2", {file("/m/a.mp3"), Row{"'n.mp3'", "'/m/n.mp3'", "-5"}});
  // A readable, non-corrupt row with size -5 fails the whole preview instead of being skipped.
  auto negative = diff_sync_package("s2", "Source", "t1", "Target");
  ASSERT_FALSE(negative);
  EXPECT_TRUE(negative.error().starts_with("Row error: ")) << negative.error();
}

// Adds a drive folder, against which relative stored paths are resolved, and an output folder,
// both under home_.
class SyncPackageBuildTest : public SyncPackageTest {
 protected:
  void SetUp() override {
    SyncPackageTest::SetUp();
    drive_ = home_ / "drive";
    output_ = home_ / "package";
  }

  // Uses the POSIX file system unless a test passes a faulting one. The fixed clock makes the
  // manifest's Date line predictable.
  Result<SyncPackageResult> build(fs::FileSystem& file_system = fs::PosixFileSystem::instance()) {
    FixedClock clock(std::chrono::sys_days(std::chrono::year_month_day(std::chrono::year(2026), std::chrono::month(3),
                                                                       std::chrono::day(5))) +
                     std::chrono::hours(14) + std::chrono::minutes(7) + std::chrono::seconds(9));
    // The source drive's folder follows the source scan and drive name, and the output folder
    // follows the target's.
    return build_sync_package(file_system, clock,
                              PackageRequest{"s1", "Source", drive_.string(), "t1", "Target", output_.string()});
  }

  std::filesystem::path drive_;
  std::filesystem::path output_;
};

// Files land flat in the output under their own names, in the bytewise order of their stored
// paths. A name already taken gets "_dup" before its extension, whether by a user's file, an
// earlier copy or the manifest's own name.
TEST_F(SyncPackageBuildTest, NeverOverwritesAndNamesFilesAsTheyLie) {
  // Stored paths relative to the drive, and one absolute path.
  write_test_file(drive_ / "x" / "dup.mp3", "first");
  write_test_file(drive_ / "y" / "dup.mp3", "second");
  write_test_file(drive_ / "a.mp3", "a from drive");
  write_test_file(drive_ / "docs" / "SYNC_MANIFEST.txt", "source manifest");
  write_test_file(home_ / "elsewhere" / "abs.mp3", "absolute");
  // Of these eleven rows, five copy, three fail and three are corrupt. broken.mp3 and z/broken.mp3
  // are counted as left out; the corrupt seen.mp3 is not, because the target holds that name.
  store("Source", "s1",
        {file("x/dup.mp3", 5), file("y/dup.mp3", 6), file("a.mp3", 12), file("docs/SYNC_MANIFEST.txt", 15),
         file((home_ / "elsewhere" / "abs.mp3").string(), 8), file("gone.mp3", 3), Row{"''", "''"},
         Row{"'..'", "'x/..'"}, file("broken.mp3", 0, 1), file("z/broken.mp3", 0, 1), file("seen.mp3", 0, 1)});
  store("Target", "t1", {file("/t/seen.mp3")});
  write_test_file(drive_ / "broken.mp3", "a corrupt file, never copied");
  // The user's file is kept, and the drive's a.mp3 becomes a_dup.mp3.
  write_test_file(output_ / "a.mp3", "user's own");

  auto result = build();
  ASSERT_OK(result);
  EXPECT_EQ(result->output_dir, output_.string());
  EXPECT_EQ(result->manifest_path, (output_ / "SYNC_MANIFEST.txt").string());
  EXPECT_EQ(result->files_copied, 5u);
  EXPECT_EQ(result->files_failed, 3u);  // gone.mp3, the empty path, "x/.."
  // Each error reads "<stored path>: <reason>" in copy order. The empty path sorts first, and
  // neither "" nor "x/.." has a file name to copy to.
  EXPECT_EQ(result->errors, (std::vector<std::string>{": No file name", "gone.mp3: No such file or directory (os error 2)",
                                                      "x/..: No file name"}));
  EXPECT_EQ(result->corrupt_left_out, 2u);
  // 46 bytes, the recorded sizes of the five copied rows, which here equal their contents'
  // lengths.
  EXPECT_EQ(result->total_bytes_copied, 5u + 6u + 12u + 15u + 8u);

  // The manifest is a header, a "---" line, then one "name\tmedia_type\tsize" line per copied file
  // in copy order, with no newline after the last line.
  const std::string manifest =
      "Velmaris Sync Package\nSource: Source\nTarget: Target\nFiles: 5\nDate: 2026-03-05 14:07:09\n---\n" +
      std::string("abs.mp3\taudio\t8\n") +  // "/home..." sorts first
      "a_dup.mp3\taudio\t12\n"
      "SYNC_MANIFEST_dup.txt\taudio\t15\n"
      "dup.mp3\taudio\t5\n"
      "dup_dup.mp3\taudio\t6";
  // dup.mp3 keeps its name because x/dup.mp3 sorts before y/dup.mp3. SYNC_MANIFEST.txt is the
  // package's own manifest.
  EXPECT_EQ(tree_snapshot(output_), (Snapshot{{"a.mp3", "file:user's own"},
                                              {"a_dup.mp3", "file:a from drive"},
                                              {"abs.mp3", "file:absolute"},
                                              {"SYNC_MANIFEST_dup.txt", "file:source manifest"},
                                              {"dup.mp3", "file:first"},
                                              {"dup_dup.mp3", "file:second"},
                                              {"SYNC_MANIFEST.txt", "file:" + manifest}}));
}

// Every failed file is counted; the first kCopyErrorsKept are listed with
// their reasons, in copy order, and the files after them are still copied.
TEST_F(SyncPackageBuildTest, FailedFilesAreListedWithTheirReasons) {
  // a/locked.mp3 sorts first, b/fine.mp3 second, then the sixty gone/NN.mp3 files that do not
  // exist on the drive.
  std::vector<Row> rows{file("a/locked.mp3", 4), file("b/fine.mp3", 4)};
  for (int i = 0; i < 60; ++i) rows.push_back(file(fmt::format("gone/{:02}.mp3", i)));
  store("Source", "s1", rows);
  write_test_file(drive_ / "a" / "locked.mp3", "lock");
  write_test_file(drive_ / "b" / "fine.mp3", "fine");
  fs::FaultInjectingFileSystem file_system;
  // Only opening this one path fails, with EIO; every other call reaches the real disk.
  file_system.fail_path(fs::FsOp::kOpen, drive_ / "a" / "locked.mp3", EIO);

  auto result = build(file_system);
  ASSERT_OK(result);
  EXPECT_EQ(result->files_copied, 1u);
  // One open failure plus sixty missing files gives 61.
  EXPECT_EQ(result->files_failed, 61u);
  ASSERT_EQ(result->errors.size(), kCopyErrorsKept);
  EXPECT_EQ(result->errors[0], "a/locked.mp3: Input/output error (os error 5)");
  EXPECT_EQ(result->errors[1], "gone/00.mp3: No such file or directory (os error 2)");
  // The list holds kCopyErrorsKept entries: locked.mp3 first, then gone/00 up to
  // gone/(kCopyErrorsKept - 2).
  EXPECT_EQ(result->errors.back(), fmt::format("gone/{:02}.mp3: No such file or directory (os error 2)",
                                               kCopyErrorsKept - 2));
  // fine.mp3 comes after the failed locked.mp3 and is still copied.
  EXPECT_EQ(read_test_file(output_ / "fine.mp3"), "fine");
}

// A real output drive that fills up: the file that does not fit fails with
// the drive's own reason and leaves nothing behind; the others are copied.
TEST_F(SyncPackageBuildTest, AFullOutputDriveNamesTheFileThatDidNotFit) {
  output_ = home_ / "usb stick";
  // Mounts a 64k tmpfs at the output path; the test is skipped when it cannot be mounted.
  const testing::SmallTmpfs tmpfs(output_, "64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs to fill: " << tmpfs.refusal();
  write_test_file(drive_ / "a.mp3", "small");
  // 256 KiB cannot fit in 64k, while the small files on either side of it in copy order can.
  write_test_file(drive_ / "big.mp4", std::string(256 * 1024, 'v'));
  write_test_file(drive_ / "z.mp3", "small too");
  store("Source", "s1", {file("a.mp3", 5), file("big.mp4", 256 * 1024), file("z.mp3", 9)});

  auto result = build();
  ASSERT_OK(result);
  EXPECT_EQ(result->files_copied, 2u);
  EXPECT_EQ(result->files_failed, 1u);
  EXPECT_EQ(result->errors, std::vector<std::string>{"big.mp4: No space left on device (os error 28)"});
  const Snapshot package = tree_snapshot(output_);
  // Three entries only: the failed copy leaves no partial file.
  EXPECT_EQ(package.size(), 3u) << "a.mp3, z.mp3 and the manifest, no part of big.mp4";
  EXPECT_EQ(package.count("big.mp4"), 0u);
}

// The target's a.mp3 lies in another folder, but the name matches, so nothing is copied and the
// manifest holds only its header.
TEST_F(SyncPackageBuildTest, NothingMissingGivesAnEmptyManifest) {
  store("Source", "s1", {file("a.mp3")});
  store("Target", "t1", {file("/other/a.mp3")});
  auto result = build();
  ASSERT_OK(result);
  EXPECT_EQ(result->files_copied + result->files_failed, 0u);
  EXPECT_EQ(read_test_file(output_ / "SYNC_MANIFEST.txt"),
            "Velmaris Sync Package\nSource: Source\nTarget: Target\nFiles: 0\nDate: 2026-03-05 14:07:09\n---\n");
}

TEST_F(SyncPackageBuildTest, AnOutputThatCannotBeMadeCopiesNothing) {
  // A regular file stands where the output's parent should be, so creating the output fails and
  // the whole build returns an error.
  write_test_file(home_ / "file", "x");
  output_ = home_ / "file" / "package";
  store("Source", "s1", {file("a.mp3")});
  EXPECT_ERR(build(), "Failed to create output dir: Not a directory (os error 20)");
}

}  // namespace
}  // namespace velmaris::sync
