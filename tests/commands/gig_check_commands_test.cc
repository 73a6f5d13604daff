/*
 * Tests the gig commands as a caller reaches them over IPC. SetUp stores one karaoke file, branded
 * SC, on drive KJ in scan s1. One table checks the start of each JSON answer and another checks
 * exact failure texts, both running against that single file.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

// The gig commands as a caller reaches them over IPC: arguments by their
// keys, answers as compact JSON, failures as text.
class GigCheckCommandsTest : public CommandTest {
 protected:
  // The base SetUp runs first so the fixture is ready before the scan is stored.
  void SetUp() override {
    CommandTest::SetUp();
    store_scan("KJ", "s1",
               {{.filename = "SC1 - Adele - Hello.cdg",
                 .path = "/media/KJ/SC1 - Adele - Hello.cdg",
                 .extension = "cdg",
                 .size_bytes = 3,
                 .media_type = "karaoke",
                 .brand = "SC"}},
               1);
  }
};

TEST_F(GigCheckCommandsTest, AnswersReachTheCallerAsJson) {
  struct Case {
    std::string command;
    std::string args;
    std::string starts_with;
  };
  // "HELLO" with another artist still answers true, so neither letter case nor the artist stops
  // the title match, and an absent title answers false. With 3 of 100 songs found, the list
  // reports 97 missing and 3.0 percent coverage. The single SC file is 100.0 percent of the
  // library.
  const Case cases[] = {
      {"check_request", R"({"title":"HELLO","artist":"Someone Else","driveName":"KJ","scanId":"s1"})", "true"},
      {"check_request", R"({"title":"Goodbye","artist":"Adele","driveName":"KJ","scanId":"s1"})", "false"},
      // Adele's three songs, found by her name in a long file name.
      {"check_missing_songs", R"({"scanId":"s1","driveName":"KJ","listType":"Karaoke"})",
       R"({"drive_name":"KJ","list_name":"Top 100 Karaoke Songs","list_type":"Karaoke","total_in_list":100,)"
       R"("found_count":3,"missing_count":97,"coverage_percentage":3.0,"missing":[{"title":"Shallow",)"},
      {"export_shopping_list", R"({"scanId":"s1","driveName":"KJ","gigTypes":[]})", "[]"},
      {"export_shopping_list", R"({"scanId":"s1","driveName":"KJ","gigTypes":["rock"]})",
       R"([{"title":"Bohemian Rhapsody","artist":"Queen","category":"Classic","gig_type":"rock"},)"},
      {"check_gig_ready", R"({"scanId":"s1","driveName":"KJ"})",
       R"({"drive_name":"KJ","scan_id":"s1","overall_status":"Red",)"
       R"("overall_message":"CRITICAL ISSUES — Fix before using at a gig!","checks":[{"name":"Corrupt Files",)"
       R"("status":"Green","message":"No corrupt or zero-byte files detected","details":null},)"},
      {"analyze_brand_health", R"({"scanId":"s1","driveName":"KJ"})",
       R"({"drive_name":"KJ","scan_id":"s1","total_karaoke_files":1,"total_brands_detected":1,"brands":[)"
       R"({"brand":"SC","file_count":1,"total_bytes":3,"percentage_of_library":100.0,"quality_rating":"Weak"}],)"
       R"("unbranded_count":0,"top_brand":"SC","weakest_brand":null,"recommendations":[)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    Result<std::string> answer = call(c.command, c.args);
    // ASSERT_OK inside the loop stops at the first failing case, because later checks read the
    // answer.
    ASSERT_OK(answer);
    EXPECT_TRUE(answer->starts_with(c.starts_with)) << *answer;
  }
}

TEST_F(GigCheckCommandsTest, FailuresAndBadArgumentsReachTheCallerAsText) {
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  // An unknown scan id fails with the database's no-row text, while missing or mistyped keys fail
  // with the invalid-args form.
  const Case cases[] = {
      {"check_gig_ready", R"({"scanId":"nope","driveName":"KJ"})", "Profile not found: Query returned no rows"},
      {"check_request", R"({"title":"Hello","driveName":"KJ","scanId":"s1"})",
       "invalid args `artist` for command `check_request`: command check_request missing required key artist"},
      {"export_shopping_list", R"({"scanId":"s1","driveName":"KJ","gigTypes":"rock"})",
       "invalid args `gigTypes` for command `export_shopping_list`: invalid type: string \"rock\", expected a "
       "sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    EXPECT_ERR(call(c.command, c.args), c.error);
  }
}

}  // namespace
}  // namespace velmaris::commands
