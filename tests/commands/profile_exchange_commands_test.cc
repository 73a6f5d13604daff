/*
 * Tests exporting a stored scan to a JSON file the page chooses, then importing that file back,
 * which adds it as a drive named with an " (imported)" suffix. quoted escapes text with the
 * library's JSON string escaping, so any path can be spliced into the arguments.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "core/json/string_escape.h"
#include "support/assert_ok.h"

namespace velmaris::commands {
namespace {

class ProfileExchangeCommandsTest : public CommandTest {
 protected:
  static std::string quoted(const std::string& text) {
    std::string out;
    json::append_json_string(out, text);
    return out;
  }
};

// The page's road: export a listed scan to a chosen file, import that file,
// and find the import among the profiles.
TEST_F(ProfileExchangeCommandsTest, ExportThenImportThroughTheCommands) {
  db::ScanFileRow file{
      .filename = "a.mp3", .path = "/media/DJ/a.mp3", .extension = "mp3", .size_bytes = 3, .media_type = "audio"};
  store_scan("DJ", "s1", {file}, 1);
  const std::string output = (home_ / "dj.json").string();

  Result<std::string> exported = call(
      "export_drive_profile", fmt::format(R"({{"scanId":"s1","driveName":"DJ","outputPath":{}}})", quoted(output)));
  ASSERT_OK(exported);
  // The export answers the output path as a JSON string.
  EXPECT_EQ(*exported, quoted(output));

  Result<std::string> imported = call("import_drive_profile", fmt::format(R"({{"filePath":{}}})", quoted(output)));
  ASSERT_OK(imported);
  EXPECT_EQ(*imported, R"("Imported 1 files from DJ")");

  // The import keeps scan id s1 and its one file under drive "DJ (imported)" with drive_path
  // "imported". The j delimiter is needed because the text contains ")".
  Result<std::string> listed = call("list_scans", R"j({"driveName":"DJ (imported)"})j");
  ASSERT_OK(listed);
  EXPECT_NE(listed->find(R"j("id":"s1","drive_name":"DJ (imported)","drive_path":"imported","total_files":1)j"),
            std::string::npos)
      << *listed;

  // A missing file reports the operating system's error text after "Read error: ".
  EXPECT_ERR(call("import_drive_profile", R"({"filePath":"/nonexistent/x.json"})"),
             "Read error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace velmaris::commands
