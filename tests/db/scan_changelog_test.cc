/*
 * Tests changelogs between two scans of one drive: the summary sentence built from counts, the
 * full JSON of added, removed and modified files, and the order in which missing scans are
 * reported. Scans are stored through ComparisonTest's store helper with chosen sizes, media types
 * and times. Results are compared as compact JSON, so field order and number format are checked
 * too.
 */
#include "db/scan_changelog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json/codec.h"
#include "db/comparison_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::db {
namespace {

// Only non-zero counts give a piece, in the order added, removed, modified, and "files" is used
// even for 1. All zero gives the fixed sentence.
TEST(ChangelogSummaryTest, PiecesOfTheNonZeroCounts) {
  struct Case {
    std::uint64_t added, removed, modified;
    const char* summary;
  };
  const Case cases[] = {
      {3, 1, 0, "3 files added, 1 files removed"},
      {0, 0, 2, "2 files modified"},
      {1, 0, 1, "1 files added, 1 files modified"},
      {0, 0, 0, "No changes detected between scans."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(changelog_summary(c.added, c.removed, c.modified), c.summary);
  }
}

class GenerateChangelogTest : public ComparisonTest {};

// Files are matched by name, case-sensitively. moved.mp3 changes folder with the same size and
// does not appear. moved2.mp3 grows 5 to 7 and is reported as modified under its new path.
// Case.mp3 and case.mp3 count as different files. One dup.mp3 of the same size is still present,
// so it is not listed.
TEST_F(GenerateChangelogTest, AddedRemovedAndResizedFilesByName) {
  ScanRow earlier;
  earlier.scanned_at = "2025-01-01 10:00:00";
  store("D", "old", "/D",
        {{"/D/a/keep.mp3", 10},
         {"/D/a/moved.mp3", 5},
         {"/D/a/moved2.mp3", 5},
         {"/D/gone.mp3", 100},
         {"/D/Case.mp3", 1},
         {"/D/shrink.mp4", 50, "music_video"},
         {"/D/x/dup.mp3", 1},
         {"/D/y/dup.mp3", 2}},
        earlier);
  ScanRow later;
  later.scanned_at = "2025-02-01 10:00:00";
  store("D", "new", "/D",
        {{"/D/a/keep.mp3", 10},
         {"/D/b/moved.mp3", 5},
         {"/D/b/moved2.mp3", 7},
         {"/D/shrink.mp4", 20, "music_video"},
         {"/D/\u00e9.mp3", 6},
         {"/D/case.mp3", 1},
         {"/D/a.mp3", 4},
         {"/D/Z.mp3", 3},
         {"/D/y/dup.mp3", 2}},
        later);

  // Arguments are in the order current, previous, then drive.
  Result<Changelog> log = generate_changelog("new", "old", "D");
  ASSERT_OK(log);
  // Builds an expected entry; filename is the text after the last slash, and media_type and
  // extension are fixed to audio and mp3.
  const auto file = [](const char* path, int size) {
    const std::string text(path);
    const std::string name = text.substr(text.rfind('/') + 1);
    return fmt::format(R"({{"filename":"{}","path":"{}","size_bytes":{},"media_type":"audio","extension":"mp3"}})",
                       name, text, size);
  };
  // Paths in byte order: "Z" < "a" < "c" < "é" (0xC3).
  EXPECT_EQ(
      json::write_compact(*log),
      R"({"drive_name":"D","current_scan_id":"new","previous_scan_id":"old",)"
      R"("current_scan_date":"2025-02-01 10:00:00","previous_scan_date":"2025-01-01 10:00:00",)"
      R"("files_added":[)" +
          file("/D/Z.mp3", 3) + "," + file("/D/a.mp3", 4) + "," + file("/D/case.mp3", 1) + "," +
          file("/D/\u00e9.mp3", 6) + R"(],"files_removed":[)" + file("/D/Case.mp3", 1) + "," +
          file("/D/gone.mp3", 100) +
          R"(],"files_modified":[)"
          R"({"filename":"moved2.mp3","path":"/D/b/moved2.mp3","old_size":5,"new_size":7,"size_diff":2,"media_type":"audio"},)"
          R"({"filename":"shrink.mp4","path":"/D/shrink.mp4","old_size":50,"new_size":20,"size_diff":-30,"media_type":"music_video"}],)"
          R"("added_count":4,"removed_count":2,"modified_count":2,"added_bytes":14,"removed_bytes":101,)"
          R"("net_change_files":2,"net_change_bytes":-87,)"
          R"("summary":"4 files added, 2 files removed, 2 files modified"})");
}

// b.mp3 exists twice with sizes 2 and 3. Comparing a scan with itself still reports no
// modification for that name.
TEST_F(GenerateChangelogTest, TheSameScanTwiceHasNoChanges) {
  store("D", "s1", "/D", {{"/D/a.mp3", 1}, {"/D/x/b.mp3", 2}, {"/D/y/b.mp3", 3}});
  Result<Changelog> log = generate_changelog("s1", "s1", "D");
  ASSERT_OK(log);
  EXPECT_TRUE(log->files_added.empty() && log->files_removed.empty() && log->files_modified.empty());
  EXPECT_EQ(log->net_change_bytes, 0);
  EXPECT_EQ(log->summary, "No changes detected between scans.");
}

// The current scan is looked up first: with both ids missing, the error names the current scan.
TEST_F(GenerateChangelogTest, TheCurrentScanIsLookedUpFirst) {
  store("D", "s1", "/D", {});
  EXPECT_ERR(generate_changelog("nope", "also nope", "D"), "Current scan not found: Query returned no rows");
  EXPECT_ERR(generate_changelog("s1", "nope", "D"), "Previous scan not found: Query returned no rows");
  EXPECT_ERR(generate_changelog("s1", "s1", "Never Scanned"), "Current scan not found: Query returned no rows");
  // Looking up an unknown drive still creates its database file, with the space turned into an
  // underscore.
  EXPECT_TRUE(std::filesystem::exists(profiles() / "Never_Scanned.db"));
}

}  // namespace
}  // namespace velmaris::db
