/*
 * Checks that the clone, merge, validation and sync-package commands answer with their fields in a
 * fixed order. Answers that carry a duration are compared only up to that field. The steps build
 * on one another: a one-file source is cloned, merged into the same clone, and then validated
 * against it. The package commands run on scan ids that were never stored. quoted builds a JSON
 * string literal by wrapping a path's text in double quotes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// Clone, merge, validation and packages as the page calls them.
class DriveCopyCommandsTest : public CommandTest {
 protected:
  static std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }
};

TEST_F(DriveCopyCommandsTest, ResultsReachThePageInTheirFieldOrder) {
  // The file holds 4 bytes, so bytes_copied is 4.
  testing::write_test_file(home_ / "source" / "a.mp3", "song");
  const std::filesystem::path source = home_ / "source";
  const std::filesystem::path clone = home_ / "clone";

  // The prefix stops at duration_ms because the duration changes from run to run.
  Result<std::string> cloned = call("clone_drive", R"({"source":)" + quoted(source) + R"(,"destination":)" +
                                                       quoted(clone) + R"(,"skipExisting":true})");
  ASSERT_OK(cloned);
  EXPECT_TRUE(cloned->starts_with(
      R"({"source_path":)" + quoted(source) + R"(,"destination_path":)" + quoted(clone) +
      R"(,"files_copied":1,"bytes_copied":4,"files_skipped":0,"files_failed":0,"errors":[],"duration_ms":)"))
      << *cloned;

  // The clone already holds a.mp3, so with skipDuplicates set the merge copies nothing and skips
  // one file.
  Result<std::string> merged = call("merge_drives", R"({"sources":[)" + quoted(source) + R"(],"destination":)" +
                                                        quoted(clone) + R"(,"skipDuplicates":true})");
  ASSERT_OK(merged);
  EXPECT_TRUE(merged->starts_with(
      R"({"files_copied":0,"files_skipped":1,"files_failed":0,"bytes_copied":0,"errors":[],"duration_ms":)"))
      << *merged;

  // After the clone, each side holds one file and it matches: 1 of 1 gives 100.0 and is_identical
  // true.
  Result<std::string> validated =
      call("validate_clone", R"({"sourcePath":)" + quoted(source) + R"(,"clonePath":)" + quoted(clone) + "}");
  ASSERT_OK(validated);
  EXPECT_TRUE(validated->starts_with(R"({"source_path":)" + quoted(source) + R"(,"clone_path":)" + quoted(clone) +
                                     R"(,"source_file_count":1,"clone_file_count":1,"matching_files":1,)"
                                     R"("missing_from_clone":[],"extra_on_clone":[],"match_percentage":100.0,)"
                                     R"("is_identical":true,"validation_time_ms":)"))
      << *validated;

  // Scans "s" and "t" were never stored, so the preview is empty, with zero totals and a display
  // of "0 KB". With no timing field, the whole answer can be compared exactly.
  EXPECT_EQ(
      call("preview_sync_package",
           R"({"sourceScanId":"s","sourceDriveName":"A","targetScanId":"t","targetDriveName":"B"})"),
      R"({"source_drive":"A","target_drive":"B","files_to_copy":0,"total_bytes":0,"total_display":"0 KB","files":[],)"
      R"("corrupt_left_out":0})");
  const std::filesystem::path package = home_ / "package";
  // Even with nothing to copy, the build reports SYNC_MANIFEST.txt inside the output folder as its
  // manifest path.
  EXPECT_EQ(call("build_sync_package", R"({"sourceScanId":"s","sourceDriveName":"A","sourceDrivePath":"/",)"
                                       R"("targetScanId":"t","targetDriveName":"B","outputPath":)" +
                                           quoted(package) + "}"),
            R"({"output_dir":)" + quoted(package) +
                R"(,"files_copied":0,"files_failed":0,"total_bytes_copied":0,"manifest_path":)" +
                quoted(package / "SYNC_MANIFEST.txt") + R"(,"corrupt_left_out":0,"errors":[]})");
}

TEST_F(DriveCopyCommandsTest, ArgumentsAreCheckedBeforeAnyWork) {
  // sources must be a JSON array; a single string is refused while the arguments are read.
  EXPECT_ERR(call("merge_drives", R"({"sources":"/a","destination":"/b","skipDuplicates":true})"),
             "invalid args `sources` for command `merge_drives`: invalid type: string \"/a\", expected a sequence");
  // These arguments parse fine, so the missing source is reported as a plain message without the
  // invalid-args prefix.
  EXPECT_ERR(call("validate_clone", R"({"sourcePath":"/nowhere/a","clonePath":"/nowhere/b"})"),
             "Source path does not exist");
}

}  // namespace
}  // namespace velmaris::commands
