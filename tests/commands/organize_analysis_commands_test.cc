/*
 * Tests the folder-organisation commands. The answer of analyze_drive_organization goes back whole
 * to export_organize_report, which writes an HTML page to HOME's Desktop and answers a ReportPath;
 * get_type_folder_breakdown groups one media type by folder. store_gig seeds the scan both command
 * tests use. Another test checks that a report missing a field is refused before any file is
 * written, and that of two repeated keys the last one wins. A records test pins how
 * MisspelledFolder writes and reads its confidence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "core/report_path.h"
#include "organize/analysis/organize_analysis.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

// The organisation commands as the page calls them: the analysis goes back
// whole to export_organize_report.
class OrganizeAnalysisCommandsTest : public CommandTest {
 protected:
  // Thumbs.db is the only file in /media/Gig/Old, so the analysis lists Old as junk-only and puts
  // Windows Junk Files first. Both zips are karaoke, and one of them sits in the nested folder SC.
  void store_gig() {
    store_scan("Gig", "g1",
               {{.filename = "Thumbs.db",
                 .path = "/media/Gig/Old/Thumbs.db",
                 .extension = "db",
                 .size_bytes = 10,
                 .media_type = "other"},
                {.filename = "a.zip",
                 .path = "/media/Gig/Karaoke/a.zip",
                 .extension = "zip",
                 .size_bytes = 20,
                 .media_type = "karaoke"},
                {.filename = "b.zip",
                 .path = "/media/Gig/Karaoke/SC/b.zip",
                 .extension = "zip",
                 .size_bytes = 30,
                 .media_type = "karaoke"}},
               3);
  }
};

TEST_F(OrganizeAnalysisCommandsTest, AnAnalysisExportsToTheDesktop) {
  store_gig();
  std::filesystem::create_directory(home_ / "Desktop");
  Result<std::string> analysis = call("analyze_drive_organization", R"({"scanId":"g1","driveName":"Gig"})");
  ASSERT_OK(analysis);
  EXPECT_TRUE(analysis->starts_with(R"({"drive_name":"Gig","scan_id":"g1","cleanup_targets":[{"category":)"
                                    R"("Windows Junk Files",)"))
      << *analysis;
  // None of the three rows is metadata junk, so that section has zero totals and an empty
  // by_folder.
  EXPECT_NE(analysis->find(R"("metadata_junk":{"total_files":0,"total_bytes":0,"by_folder":[]},)"), std::string::npos)
      << *analysis;

  Result<std::string> exported = call("export_organize_report", R"({"analysis":)" + *analysis + "}");
  ASSERT_OK(exported);
  // Unlike the insurance export, this answer is an object whose output_path names the written
  // page.
  Result<ReportPath> path = json::read_text<ReportPath>(*exported);
  ASSERT_OK(path);
  const std::filesystem::path written(path->output_path);
  EXPECT_EQ(written.parent_path(), home_ / "Desktop");
  EXPECT_TRUE(written.filename().string().starts_with("VELMARIS_Organize_Report_Gig_")) << path->output_path;
  const std::string page = testing::read_test_file(written);
  EXPECT_NE(page.find("<h2>2. Empty / Junk-Only Folders</h2>"), std::string::npos);
  // The page lists /media/Gig/Old with one file in its junk-only folders section.
  EXPECT_NE(page.find("<td class=\"mono\">/media/Gig/Old</td><td class=\"num\">1</td>"), std::string::npos);
}

TEST_F(OrganizeAnalysisCommandsTest, TheBreakdownAnswersThePage) {
  store_gig();
  Result<std::string> entries =
      call("get_type_folder_breakdown", R"({"scanId":"g1","driveName":"Gig","mediaType":"karaoke"})");
  ASSERT_OK(entries);
  // Both zips are counted under the top folder Karaoke, including b.zip from Karaoke/SC: 2 files
  // and 20 + 30 = 50 bytes.
  EXPECT_EQ(*entries, R"([{"folder_name":"Karaoke","folder_path":"/media/Gig/Karaoke","file_count":2,)"
                      R"("total_bytes":50}])");
  EXPECT_ERR(call("get_type_folder_breakdown", R"({"scanId":"nope","driveName":"Gig","mediaType":"karaoke"})"),
             "Scan not found: Query returned no rows");
}

TEST_F(OrganizeAnalysisCommandsTest, ABadAnalysisIsRefusedAndWritesNothing) {
  std::filesystem::create_directory(home_ / "Desktop");
  // A default analysis with only a drive name set still serialises every field, so cutting fields
  // from its text leaves a report missing only what was cut.
  OrganizeAnalysis analysis;
  analysis.drive_name = "Gig";
  std::string text = json::write_compact(analysis);
  // Cuts at the last ,"split_dj_sets" and closes the object, which drops split_dj_sets and any
  // field after it. The error names split_dj_sets.
  const std::string missing = text.substr(0, text.rfind(",\"split_dj_sets\"")) + "}";
  EXPECT_ERR(call("export_organize_report", R"({"analysis":)" + missing + "}"),
             "invalid args `analysis` for command `export_organize_report`: missing field `split_dj_sets`");
  // The refused call left the Desktop empty.
  EXPECT_TRUE(std::filesystem::is_empty(home_ / "Desktop"));

  // A repeated key keeps its last value.
  const std::string repeated = "{\"drive_name\":\"First\"," + text.substr(1);
  ASSERT_OK(call("export_organize_report", R"({"analysis":)" + repeated + "}"));
  // 29 is the length of "VELMARIS_Organize_Report_Gig_".
  EXPECT_EQ(std::filesystem::directory_iterator(home_ / "Desktop")->path().filename().string().substr(0, 29),
            "VELMARIS_Organize_Report_Gig_");
}

TEST(OrganizeAnalysisRecordsTest, ConfidenceIsWrittenAsAShortestDouble) {
  const struct {
    double confidence;
    const char* written;
  } cases[] = {
      {0.95, "0.95"}, {1.0, "1.0"}, {1.0 - 1.0 / 7.0, "0.8571428571428572"}, {NAN, "null"}, {INFINITY, "null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(json::write_compact(MisspelledFolder{"/v/Karoke", "Karoke", "karaoke", c.confidence}),
              std::string(R"({"path":"/v/Karoke","current_name":"Karoke","suggested_name":"karaoke","confidence":)") +
                  c.written + "}");
  }
  // MisspelledFolder can also be read from an array of its four fields in order; the integer 1
  // becomes confidence 1.0.
  Result<MisspelledFolder> whole = json::read_text<MisspelledFolder>(R"(["/v","v","w",1])");
  ASSERT_OK(whole);
  EXPECT_EQ(whole->confidence, 1.0);
}

}  // namespace
}  // namespace velmaris::commands
