/*
 * Tests the two insurance commands through the fixture's call helper, which takes a command name
 * and JSON argument text and returns either the JSON answer or the error text. The first test
 * stores an empty scan and generates its report. It passes that report text unchanged as the
 * report argument of export_insurance_html, then checks that an HTML file lands on the fixture
 * HOME's Desktop under a name built from the drive name. The second test runs a table of malformed
 * calls and checks that each failure comes back as exact error text naming the argument and the
 * command.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "core/json/codec.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// The insurance commands as the page calls them: the report that
// generate_insurance_report returns goes back whole to export_insurance_html.
using InsuranceCommandsTest = CommandTest;

TEST_F(InsuranceCommandsTest, AGeneratedReportExportsToTheDesktop) {
  // Stores scan s1 for drive "KJ Drive" with no file rows, so the generated report starts with
  // total_files 0.
  store_scan("KJ Drive", "s1", {}, 0);
  // The test checks that the written file's parent is this folder, so the folder is made here
  // before the export runs.
  std::filesystem::create_directory(home_ / "Desktop");

  Result<std::string> report = call("generate_insurance_report", R"({"scanId":"s1","driveName":"KJ Drive"})");
  ASSERT_OK(report);
  // The prefix pins both the key order and the snake_case field names, and the export must accept
  // those names back unchanged.
  EXPECT_TRUE(report->starts_with(R"({"drive_name":"KJ Drive","scan_id":"s1","total_files":0,)")) << *report;

  // The report text is spliced in as a JSON object, not re-quoted, so the export decodes it as a
  // record.
  Result<std::string> exported = call("export_insurance_html", R"({"report":)" + *report + "}");
  ASSERT_OK(exported);
  // The export answers a JSON string that holds the written path, and read_text unquotes it.
  Result<std::string> path = json::read_text<std::string>(*exported);
  ASSERT_OK(path);
  const std::filesystem::path written(*path);
  EXPECT_EQ(written.parent_path(), home_ / "Desktop");
  // The space in "KJ Drive" becomes an underscore in the file name; only the text up to the
  // trailing underscore is pinned.
  EXPECT_TRUE(written.filename().string().starts_with("VELMARIS_Insurance_KJ_Drive_")) << *path;
  EXPECT_TRUE(std::filesystem::is_regular_file(written));
}

TEST_F(InsuranceCommandsTest, BadArgumentsAndMissingScansReachThePageAsText) {
  // A complete breakdown entry used only by the "negative count" case, so that case fails on
  // total_files rather than on the breakdown.
  const std::string category =
      R"({"media_type":"Audio Files","file_count":1,"size_bytes":0,"estimated_value_usd":0.99,"price_per_file":0.99,)"
      R"("notes":""})";
  // Every report field except breakdown and risk_level. Each export case appends those two or
  // leaves one out, so each case gets one chosen fault.
  const std::string fields =
      R"("drive_name":"DJ","scan_id":"s1","total_files":1,"total_size_bytes":0,"total_size_display":"0.0 GB",)"
      R"("estimated_value_usd":1,"replacement_hours":0.0,"risk_message":"LOW","recommendations":[],)"
      R"("generated_at":"")";
  struct Case {
    const char* name;
    std::string command;
    std::string args;
    std::string error;
  };
  // The first two cases fail inside generate_insurance_report: an unknown id yields the database's
  // "no rows" text after "Scan not found", and a missing key yields the decoder's text. The rest
  // are rejected while the report argument is decoded.
  const Case cases[] = {
      {"unknown scan", "generate_insurance_report", R"({"scanId":"nope","driveName":"DJ"})",
       "Scan not found: Query returned no rows"},
      {"missing scanId", "generate_insurance_report", R"({"driveName":"DJ"})",
       "invalid args `scanId` for command `generate_insurance_report`: command generate_insurance_report missing "
       "required key scanId"},
      {"missing risk_level", "export_insurance_html", R"({"report":{)" + fields + R"(,"breakdown":[]}})",
       "invalid args `report` for command `export_insurance_html`: missing field `risk_level`"},
      {"unknown risk level", "export_insurance_html",
       R"({"report":{)" + fields + R"(,"breakdown":[],"risk_level":"Severe"}})",
       "invalid args `report` for command `export_insurance_html`: unknown variant `Severe`, expected one of `Low`, "
       "`Medium`, `High`, `Critical`"},
      {"report not a record", "export_insurance_html", R"({"report":"text"})",
       "invalid args `report` for command `export_insurance_html`: invalid type: string \"text\", expected struct "
       "InsuranceReport"},
      {"category not a record", "export_insurance_html",
       R"({"report":{)" + fields + R"(,"breakdown":[5],"risk_level":"Low"}})",
       "invalid args `report` for command `export_insurance_html`: invalid type: integer `5`, expected struct "
       "InsuranceCategory"},
      {"negative count", "export_insurance_html",
       R"({"report":{)" + fields + R"(,"breakdown":[)" + category + R"(],"risk_level":"Low","total_files":-1}})",
       "invalid args `report` for command `export_insurance_html`: invalid value: integer `-1`, expected u64"},
  };
  for (const Case& c : cases) {
    // The cases share one test, so the trace names the failing case in the gtest output.
    SCOPED_TRACE(c.name);
    EXPECT_ERR(call(c.command, c.args), c.error);
  }
}

}  // namespace
}  // namespace velmaris::commands
