/*
 * Tests detect_missing_files, which makes one stat per stored row of a scan, following symbolic
 * links, and no opens. Rows whose path no longer names anything are reported as missing with their
 * stored size, type and filename, and the rest are counted as still present. The scan's stored
 * total and time are copied into the report, rows that cannot be read are skipped, and an unknown
 * scan or a failing row read is an error.
 */
#include "dedup/missing_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "core/json/codec.h"
#include "dedup/dedup_test_fixture.h"

namespace velmaris::dedup {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;

class MissingFilesTest : public DedupTest {
 protected:
  // Counts stat and open calls so the test can show each row cost exactly one stat.
  FaultInjectingFileSystem file_system_;
};

TEST_F(MissingFilesTest, EachStoredPathIsOneStatFollowingLinks) {
  const std::string present = make_file("Music/here.mp3", "x");
  const std::string deleted = make_file("Music/deleted.mp3", "x");
  std::filesystem::remove(deleted);
  const std::string dangling = (drive_ / "Music/dangling.mp3").string();
  // A link whose target does not exist counts as missing, because the stat follows the link.
  std::filesystem::create_symlink(drive_ / "Music/nowhere.mp3", dangling);
  const std::string good_link = (drive_ / "Music/link.mp3").string();
  std::filesystem::create_symlink(present, good_link);
  const std::string folder_now = (drive_ / "Music/folder.mp3").string();
  // A directory now stands at a path stored for a file. It still counts as present, since only
  // existence is checked.
  std::filesystem::create_directories(folder_now);
  const std::string unmounted = "/media/velmaris-no-such-drive/Music/song.mp3";
  // A path with an embedded NUL cannot be passed to the OS, so it must count as missing.
  const std::string with_nul = present + std::string(1, '\0') + "tail";
  store_files("Drive", "s1",
              {{present, 10},
               {deleted, 20, "mp3", true},  // corrupt rows are checked too
               {dangling, 30},
               {good_link, 40},
               {folder_now, 50},
               {unmounted, 60, "mp4", false, "music_video"},
               {with_nul, 70, "mp3", false, "audio", std::nullopt, "nul.mp3"}},
              /*total_files=*/9);

  Result<MissingFilesReport> report = detect_missing_files(file_system_, "s1", "Drive");
  ASSERT_OK(report);
  std::vector<std::string> missing;
  for (const MissingFile& file : report->missing) missing.push_back(file.original_path);
  // Missing rows keep their stored order. The 3 still present are present, good_link and
  // folder_now.
  EXPECT_EQ(missing, (std::vector<std::string>{deleted, dangling, unmounted, with_nul}));
  EXPECT_EQ(report->still_present, 3u);
  EXPECT_EQ(report->total_in_scan, 9u);  // as stored, not counted
  EXPECT_EQ(report->drive_name, "Drive");
  EXPECT_EQ(report->scan_id, "s1");
  // missing[2] is the unmounted row; its size, media type and filename come from the stored row.
  EXPECT_EQ(report->missing[2].size_bytes, 60u);
  EXPECT_EQ(report->missing[2].media_type, "music_video");
  EXPECT_EQ(report->missing[2].filename, "song.mp3");
  // One stat per row, the NUL path included, and no file is opened.
  EXPECT_EQ(file_system_.count(FsOp::kStat), 7);
  EXPECT_EQ(file_system_.count(FsOp::kOpen), 0);
}

TEST_F(MissingFilesTest, ReportsTheStoredScanTimeAndSkipsRowsThatCannotBeRead) {
  store_files("Drive", "s1", {{make_file("a.mp3", "a"), 1}});
  set_scanned_at("Drive", "s1", "2024-03-01 12:00:00");
  exec_on("Drive",
          "INSERT INTO media_files (id, scan_id, filename, path, extension, size_bytes, media_type)"
          " VALUES ('bad', 's1', 'b.mp3', '/nowhere/b.mp3', 'mp3', -5, 'audio')");

  Result<MissingFilesReport> report = detect_missing_files(file_system_, "s1", "Drive");
  ASSERT_OK(report);
  // total_in_scan is 0 because store_files stores a total of 0 by default. The bad row is absent
  // from both still_present and missing.
  EXPECT_EQ(json::write_compact(*report),
            R"({"drive_name":"Drive","scan_id":"s1","scanned_at":"2024-03-01 12:00:00","total_in_scan":0,)"
            R"("still_present":1,"missing":[]})");
}

TEST_F(MissingFilesTest, FailsForAnUnknownScanAndForAFailingRead) {
  store_files("Drive", "s1", {{make_file("a.mp3", "a"), 1}});
  // An unknown scan id and a drive with no database give the same error.
  EXPECT_ERR(detect_missing_files(file_system_, "s2", "Drive"), "Scan not found: Query returned no rows");
  EXPECT_ERR(detect_missing_files(file_system_, "s1", "Never Scanned"), "Scan not found: Query returned no rows");

  break_file_rows("Drive");
  EXPECT_ERR(detect_missing_files(file_system_, "s1", "Drive"), "Row error: database disk image is malformed");
  // The row error ends the run before any path is stat'ed.
  EXPECT_EQ(file_system_.count(FsOp::kStat), 0);
}

}  // namespace
}  // namespace velmaris::dedup
