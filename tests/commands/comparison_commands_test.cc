/*
 * Tests the comparison commands through the fixture's call, which takes a command name and JSON
 * argument text and returns a Result holding either compact JSON or error text. store_two_drives
 * seeds two scans that share one file name, and the tests build on it. One test feeds a
 * compare_drives result back whole to the export command and finds the report on the Desktop.
 * Others check the multi-drive and changelog answers, and exact rejection texts for malformed
 * arguments. Rejected calls must write no report, and fewer than two drives must leave the
 * profiles folder without a database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "core/report_path.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

// The comparison commands as the page calls them: the result of
// compare_drives goes back whole to export_comparison_report.
class ComparisonCommandsTest : public CommandTest {
 protected:
  // Master holds a.mp3 and b.mp3 and Gig holds only a.mp3, so one of Master's two files matches.
  // That gives matching_files 1, match_percentage 50.0 and one file missing from the compare
  // drive. Each store_scan call passes a count equal to the length of its file list.
  void store_two_drives() {
    store_scan("Master", "m1",
               {{.filename = "a.mp3", .path = "/media/Master/a.mp3", .extension = "mp3", .media_type = "audio"},
                {.filename = "b.mp3", .path = "/media/Master/b.mp3", .extension = "mp3", .media_type = "audio"}},
               2);
    store_scan("Gig", "g1",
               {{.filename = "a.mp3", .path = "/media/Gig/a.mp3", .extension = "mp3", .media_type = "audio"}}, 1);
  }

  // The arguments use camelCase keys, while the answer uses snake_case fields, as the expectations
  // below show.
  Result<std::string> compare_master_with_gig() {
    return call("compare_drives",
                R"({"masterScanId":"m1","masterDriveName":"Master","compareScanId":"g1","compareDriveName":"Gig"})");
  }

  // The exists check comes first because std::filesystem::is_empty throws on a path that does not
  // exist; a missing folder counts as no database.
  bool any_database() const {
    if (!std::filesystem::exists(profiles())) return false;
    return !std::filesystem::is_empty(profiles());
  }
};

TEST_F(ComparisonCommandsTest, AComparisonExportsToTheDesktop) {
  store_two_drives();
  // The export is expected to land in Desktop under the test's home, so that folder must exist
  // before the call.
  std::filesystem::create_directory(home_ / "Desktop");
  Result<std::string> result = compare_master_with_gig();
  ASSERT_OK(result);
  // Field order is part of the answer, so the expected text is checked as a prefix rather than
  // field by field.
  EXPECT_TRUE(result->starts_with(R"({"master_name":"Master","master_path":"/media/Master","master_scan_id":"m1",)"))
      << *result;
  EXPECT_NE(result->find(R"("matching_files":1,"match_percentage":50.0,"missing_from_compare_count":1,)"),
            std::string::npos)
      << *result;

  // The comparison text is passed back unchanged under the key "result", the way the page returns
  // it.
  Result<std::string> exported = call("export_comparison_report", R"({"result":)" + *result + "}");
  ASSERT_OK(exported);
  // The export answers with JSON that is read as a ReportPath to get output_path.
  Result<ReportPath> path = json::read_text<ReportPath>(*exported);
  ASSERT_OK(path);
  const std::filesystem::path written(path->output_path);
  EXPECT_EQ(written.parent_path(), home_ / "Desktop");
  // The name starts with the prefix and the two drive names joined by "_vs_"; the rest of the name
  // is not pinned.
  EXPECT_TRUE(written.filename().string().starts_with("VELMARIS_Comparison_Master_vs_Gig_")) << path->output_path;
  // The written report is HTML whose subtitle names both drives.
  EXPECT_NE(testing::read_test_file(written).find("<p class=\"sub\">Master vs Gig</p>"), std::string::npos);
}

TEST_F(ComparisonCommandsTest, MultiDriveAndChangelogAnswerThePage) {
  store_two_drives();
  // One element is a record with an unknown "extra" key and the other is a two-element array, and
  // both are accepted. So a drive may be given as a record or as a [scan_id, drive_name] pair.
  Result<std::string> multi =
      call("compare_multi_drives", R"({"drives":[{"scan_id":"m1","drive_name":"Master","extra":1},["g1","Gig"]]})");
  ASSERT_OK(multi);
  // a.mp3 and b.mp3 make two unique files and only a.mp3 is on both drives: 1 of 2 gives 50.0.
  EXPECT_NE(multi->find(R"("total_unique_files":2,"files_on_all_drives":1,"files_on_all_percentage":50.0,)"),
            std::string::npos)
      << *multi;
  // Comparing scan m1 with itself yields the no-changes summary.
  Result<std::string> log =
      call("generate_changelog", R"({"currentScanId":"m1","previousScanId":"m1","driveName":"Master"})");
  ASSERT_OK(log);
  EXPECT_NE(log->find(R"("summary":"No changes detected between scans.")"), std::string::npos) << *log;
}

TEST_F(ComparisonCommandsTest, BadArgumentsFailBeforeAnyWork) {
  store_two_drives();
  std::filesystem::create_directory(home_ / "Desktop");
  Result<std::string> result = compare_master_with_gig();
  ASSERT_OK(result);
  // Renaming the key leaves the result without extra_on_compare, which the export must then report
  // as a missing field.
  std::string without_list = *result;
  without_list.replace(without_list.find(R"("extra_on_compare":)"), std::string(R"("extra_on_compare":)").size(),
                       R"("extra_elsewhere":)");
  struct Case {
    const char* name;
    std::string command;
    std::string args;
    std::string error;
  };
  // Every rejection reads "invalid args `key` for command `name`: reason", and the reason comes
  // from parsing that one argument.
  const Case cases[] = {
      {"a result without one of its keys", "export_comparison_report", R"({"result":)" + without_list + "}",
       "invalid args `result` for command `export_comparison_report`: missing field `extra_on_compare`"},
      {"a file entry without its path", "export_comparison_report",
       R"({"result":)" +
           std::string(*result).replace(result->find(R"(,"path":"/media/Master/b.mp3")"),
                                        std::string(R"(,"path":"/media/Master/b.mp3")").size(), "") +
           "}",
       "invalid args `result` for command `export_comparison_report`: missing field `path`"},
      {"no drives key", "compare_multi_drives", "{}",
       "invalid args `drives` for command `compare_multi_drives`: command compare_multi_drives missing required key "
       "drives"},
      {"an element without its drive name", "compare_multi_drives", R"({"drives":[{"scan_id":"m1"},{"scan_id":"g1"}]})",
       "invalid args `drives` for command `compare_multi_drives`: missing field `drive_name`"},
      {"an element that is not a record", "compare_multi_drives",
       R"({"drives":[{"scan_id":"m1","drive_name":"M"},"g1"]})",
       "invalid args `drives` for command `compare_multi_drives`: invalid type: string \"g1\", expected struct "
       "DriveInput"},
      {"a missing compare drive", "compare_drives",
       R"({"masterScanId":"m1","masterDriveName":"Master","compareScanId":"g1"})",
       "invalid args `compareDriveName` for command `compare_drives`: command compare_drives missing required key "
       "compareDriveName"},
      {"a number for a scan id", "generate_changelog",
       R"({"currentScanId":1,"previousScanId":"m1","driveName":"Master"})",
       "invalid args `currentScanId` for command `generate_changelog`: invalid type: integer `1`, expected a string"},
  };
  // SCOPED_TRACE attaches the case name to any failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ERR(call(c.command, c.args), c.error);
  }
  // The Desktop folder is still empty, which shows that no rejected export wrote a file.
  EXPECT_TRUE(std::filesystem::is_empty(home_ / "Desktop"));
}

TEST_F(ComparisonCommandsTest, FewerThanTwoDrivesCreateNoDatabase) {
  // An empty list and a one-drive list are refused with the same text.
  for (const char* args : {R"({"drives":[]})", R"({"drives":[{"scan_id":"s","drive_name":"Lonely"}]})"}) {
    SCOPED_TRACE(args);
    EXPECT_ERR(call("compare_multi_drives", args), "Need at least 2 drives to compare");
  }
  // The refusal comes before any profile database is created under profiles().
  EXPECT_FALSE(any_database());
}

}  // namespace
}  // namespace velmaris::commands
