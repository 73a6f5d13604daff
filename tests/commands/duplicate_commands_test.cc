/*
 * Writes real files under home_/drive and stores scan rows pointing at them, one row naming a file
 * that is never written. It then checks the missing-file, same-name, cross-drive and same-content
 * duplicate answers as exact or bounded text. The second test checks move_duplicate_files on
 * overlapping moves and on a malformed pair. make writes the bytes and returns the file's full
 * path, so the same text can go into the rows and into the expected JSON.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

// The duplicate and missing-file commands as the page calls them.
class DuplicateCommandsTest : public CommandTest {
 protected:
  std::string make(const std::string& relative, const std::string& bytes) {
    testing::write_test_file(home_ / "drive" / relative, bytes);
    return (home_ / "drive" / relative).string();
  }
};

TEST_F(DuplicateCommandsTest, FindsMissingFilesAndDuplicatesByNameAndByContent) {
  const std::string a = make("A/song.mp3", "same bytes");
  const std::string b = make("B/song.mp3", "same bytes");
  const std::string gone = (home_ / "drive" / "C" / "gone.mp3").string();
  // Every row has size_bytes 10, which is the length of "same bytes". The first two paths exist
  // with equal contents and the third was never written.
  db::ScanFileRow rows[3];
  const std::string paths[3] = {a, b, gone};
  const std::string names[3] = {"song.mp3", "song.mp3", "gone.mp3"};
  for (int i = 0; i < 3; ++i) {
    rows[i].filename = names[i];
    rows[i].path = paths[i];
    rows[i].extension = "mp3";
    rows[i].size_bytes = 10;
    rows[i].media_type = "audio";
  }
  store_scan("DJ", "s1", {rows[0], rows[1], rows[2]}, 3);
  // scanned_at is fixed so the detect_missing_files answer can be compared exactly.
  set_scanned_at("DJ", "s1", "2024-05-01 10:00:00");
  // Backup stores one copy of the first row under the same scan id, giving a second drive for the
  // cross-drive search.
  store_scan("Backup", "s1", {rows[0]}, 1);

  // Three files are in the scan, two are still on disk, and gone.mp3 is reported missing.
  // fmt::format needs doubled braces for the literal JSON braces.
  EXPECT_EQ(call("detect_missing_files", R"({"scanId":"s1","driveName":"DJ"})"),
            fmt::format(R"({{"drive_name":"DJ","scan_id":"s1","scanned_at":"2024-05-01 10:00:00","total_in_scan":3,)"
                        R"("still_present":2,"missing":[{{"filename":"gone.mp3","original_path":"{}","size_bytes":10,)"
                        R"("media_type":"audio"}}]}})",
                        gone));
  // Two copies of a 10-byte file waste one copy, which is 10 bytes.
  EXPECT_EQ(call("find_duplicates", R"({"scanId":"s1","driveName":"DJ"})"),
            fmt::format(R"([{{"filename":"song.mp3","locations":[{{"path":"{}","size_bytes":10}},)"
                        R"({{"path":"{}","size_bytes":10}}],"total_wasted_bytes":10}}])",
                        a, b));
  // song.mp3 appears twice on DJ and once on Backup: 3 copies and (3 − 1) × 10 = 20 wasted bytes.
  // Drive order is not pinned.
  Result<std::string> across = call("find_cross_drive_duplicates", "{}");
  ASSERT_OK(across);
  EXPECT_TRUE(across->starts_with(R"([{"filename":"song.mp3","drives":[{"drive_name":)")) << *across;
  EXPECT_TRUE(across->ends_with(R"(],"total_copies":3,"wasted_bytes":20}])")) << *across;
  // files_scanned counts all 3 rows, but only the two existing files share contents and form the
  // group. Both score 70, and index 0 is reported as best.
  EXPECT_EQ(call("find_content_duplicates", R"({"scanId":"s1","driveName":"DJ"})"),
            fmt::format(R"({{"groups":[{{"hash":"b7c7a19ff9841101a57b7867181d267e","files":[)"
                        R"({{"path":"{}","filename":"song.mp3","size_bytes":10,"media_type":"audio","extension":"mp3",)"
                        R"("quality_score":70,"content_tag":null}},)"
                        R"({{"path":"{}","filename":"song.mp3","size_bytes":10,"media_type":"audio","extension":"mp3",)"
                        R"("quality_score":70,"content_tag":null}}],"wasted_bytes":10,"best_quality_index":0}}],)"
                        R"("total_duplicate_count":1,"total_wasted_bytes":10,"files_scanned":3,"groups_found":1}})",
                        a, b));
}

TEST_F(DuplicateCommandsTest, MovesDuplicatesAsideAndRejectsAMalformedList) {
  // The two files hold 2 and 3 bytes.
  const std::string a = make("A/song.mp3", "aa");
  const std::string b = make("B/song.mp3", "bbb");
  const std::string to = (home_ / "Dupes").string();
  // a moves first. b has the same name, so it lands as song_dup.mp3. The second move of a fails
  // because a is already gone. bytes_freed is 2 + 3 = 5.
  EXPECT_EQ(call("move_duplicate_files",
                 fmt::format(R"({{"moves":[["{}","{}"],["{}","{}"],["{}","{}"]]}})", a, to, b, to, a, to)),
            fmt::format(R"({{"moved":2,"failed":1,"errors":["Source not found: {}"],"bytes_freed":5}})", a));
  // The renamed file holds b's contents, which shows the name clash was resolved by renaming
  // rather than overwriting.
  EXPECT_EQ(testing::read_test_file(home_ / "Dupes" / "song_dup.mp3"), "bbb");
  EXPECT_EQ(call("move_duplicate_files", R"({"moves":[]})"), R"({"moved":0,"failed":0,"errors":[],"bytes_freed":0})");

  // A pair with one element is refused while the arguments are read; only the prefix of the reason
  // is pinned.
  Result<std::string> refused = call("move_duplicate_files", R"({"moves":[["only one"]]})");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().starts_with("invalid args `moves` for command `move_duplicate_files`: "))
      << refused.error();
}

}  // namespace
}  // namespace velmaris::commands
