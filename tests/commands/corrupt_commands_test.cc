/*
 * Exercises the quarantine, deletion, rule and corrupt-report commands through call. data() is the
 * .velmaris folder under the test's home, which holds the quarantine folder and
 * quarantine_rules.json. One test moves a file into quarantine, lists it and restores it. Another
 * shows that a refused removal is an error for the single command but a failed record for the
 * batch. The rule tests check that saved rules come back verbatim and that a rejected rule list
 * leaves the stored file byte for byte. The last test checks the report and the built-in rule
 * matches for a zero-byte corrupt file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

// The corrupt-file, quarantine and rule commands as the page calls them.
class CorruptCommandsTest : public CommandTest {
 protected:
  std::filesystem::path data() const { return home_ / ".velmaris"; }
};

TEST_F(CorruptCommandsTest, AQuarantinedFileIsListedAndRestoredThroughTheDataFolder) {
  const std::filesystem::path file = home_ / "DJ" / "bad.mp3";
  // The file is empty, so the listing reports size_bytes 0.
  testing::write_test_file(file, "");
  // The quarantined copy keeps its file name inside data()/quarantine.
  const std::string target = (data() / "quarantine" / "bad.mp3").string();

  // The batch answers with one record per path, and both its message and its path name the new
  // location.
  Result<std::string> moved = call("quarantine_files", R"({"filePaths":[")" + file.string() + R"("]})");
  ASSERT_OK(moved);
  EXPECT_EQ(*moved,
            R"([{"success":true,"message":"Moved to quarantine: )" + target + R"(","path":")" + target + "\"}]");

  Result<std::string> listed = call("list_quarantined", "{}");
  ASSERT_OK(listed);
  // quarantined_at is a time of the run and is not pinned, so only the text before and after it is
  // checked.
  EXPECT_TRUE(listed->starts_with(R"([{"quarantine_path":")" + target + R"(","original_path":")" + file.string() +
                                  R"(","quarantined_at":")"))
      << *listed;
  // The suffix shows the timestamp ends with the +00:00 offset.
  EXPECT_TRUE(listed->ends_with(R"(+00:00","filename":"bad.mp3","size_bytes":0}])")) << *listed;

  // Restoring moves the file back to the original path recorded when it was quarantined.
  Result<std::string> restored = call("restore_quarantined_file", R"({"quarantinePath":")" + target + "\"}");
  ASSERT_OK(restored);
  EXPECT_EQ(*restored,
            R"({"success":true,"message":"Restored to: )" + file.string() + R"(","path":")" + file.string() + "\"}");
  // value_or("?") turns a failed call into a visible mismatch instead of touching an empty Result.
  EXPECT_EQ(call("list_quarantined", "{}").value_or("?"), "[]");
}

TEST_F(CorruptCommandsTest, ARefusedRemovalIsTheSingleDeletionsErrorAndTheBatchsRecord) {
  // A regular file that no one may remove, root included.
  const std::string kept = "/proc/self/status";
  // The single command returns the operating system's refusal as an error, while the batch wraps
  // the same text in a record with success false.
  EXPECT_ERR(call("delete_corrupt_file", R"({"filePath":")" + kept + "\"}"),
             "Failed to delete file: Operation not permitted (os error 1)");
  EXPECT_EQ(call("delete_corrupt_files", R"({"filePaths":[")" + kept + "\"]}").value_or("?"),
            R"x([{"success":false,"message":"Failed to delete file: Operation not permitted (os error 1)","path":")x" +
                kept + "\"}]");

  // A folder is no file: refused by both, as a record.
  std::filesystem::create_directories(home_ / "folder");
  const std::string folder = (home_ / "folder").string();
  // For a folder, neither command fails: both answer with this refused record, the single command
  // bare and the batch inside an array.
  const std::string refused =
      R"({"success":false,"message":"Not a regular file: )" + folder + R"(","path":")" + folder + "\"}";
  EXPECT_EQ(call("delete_corrupt_file", R"({"filePath":")" + folder + "\"}").value_or("?"), refused);
  EXPECT_EQ(call("delete_corrupt_files", R"({"filePaths":[")" + folder + "\"]}").value_or("?"), "[" + refused + "]");
  // The folder survives both calls.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(CorruptCommandsTest, RulesAreSavedAsGivenAndARuleThatCannotBeReadLeavesTheStoreAlone) {
  // The expected get_quarantine_rules answer is this exact text, so the store keeps field order
  // and values, including the null last_triggered.
  const std::string rule = R"({"id":"r1","name":"Demos","enabled":true,"condition":{"FilenameContains":)"
                           R"({"pattern":"demo"}},"action":"Flag","created_at":"2025-05-01T10:00:00.000Z",)"
                           R"("last_triggered":null,"trigger_count":0})";
  EXPECT_EQ(call("save_quarantine_rules", R"({"rules":[)" + rule + "]}").value_or("?"), "\"Rules saved\"");
  EXPECT_EQ(call("get_quarantine_rules", "{}").value_or("?"), "[" + rule + "]");
  // A snapshot of the stored file is taken, to compare against after each rejected save.
  const std::string stored = testing::read_test_file(data() / "quarantine_rules.json");

  // The cases cover a missing field, a key given twice and an action outside the three accepted
  // variants.
  const struct {
    const char* label;
    std::string rules;
    std::string reason;
  } cases[] = {
      {"no trigger_count",
       R"([{"id":"r2","name":"n","enabled":true,"condition":"ZeroByte","action":"Log","created_at":""}])",
       "missing field `trigger_count`"},
      {"a repeated field",
       R"([{"id":"r2","name":"n","name":"m","enabled":true,"condition":"ZeroByte","action":"Log","created_at":"",)"
       R"("trigger_count":0}])",
       "duplicate field `name`"},
      {"an unknown action",
       R"([{"id":"r2","name":"n","enabled":true,"condition":"ZeroByte","action":"Delete","created_at":"",)"
       R"("trigger_count":0}])",
       "unknown variant `Delete`, expected one of `Quarantine`, `Flag`, `Log`"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.label);
    EXPECT_ERR(call("save_quarantine_rules", R"({"rules":)" + test_case.rules + "}"),
               "invalid args `rules` for command `save_quarantine_rules`: " + test_case.reason);
    // Each rejected save leaves the rules file exactly as it was.
    EXPECT_EQ(testing::read_test_file(data() / "quarantine_rules.json"), stored);
  }
}

TEST_F(CorruptCommandsTest, AReportAndTheRuleMatchesOfAScan) {
  // size_bytes is left unset and is reported as 0 below.
  db::ScanFileRow empty;
  empty.id = "f1";
  empty.filename = "a.mp3";
  empty.path = "/media/DJ/a.mp3";
  empty.extension = "mp3";
  empty.media_type = "audio";
  empty.is_corrupt = true;
  store_scan("DJ", "s1", {empty});
  // The file counts as zero-byte but not as sub-1KB, so the two counts are kept apart.
  // by_extension keys gain a leading dot that the stored extension lacks.
  EXPECT_EQ(call("get_corrupt_report", R"({"scanId":"s1","driveName":"DJ"})").value_or("?"),
            R"({"summary":{"total_count":1,"zero_byte_count":1,"sub_1kb_count":0,"total_size_bytes":0,)"
            R"("by_type":{"audio":1},"by_extension":{".mp3":1}},"files":[{"id":"f1","filename":"a.mp3",)"
            R"("path":"/media/DJ/a.mp3","extension":"mp3","size_bytes":0,"media_type":"audio","scan_id":"s1"}]})");
  // The one file matches two built-in rules, zero_byte and tiny_media, and each match is its own
  // entry, in that order.
  EXPECT_EQ(call("apply_quarantine_rules", R"({"scanId":"s1","driveName":"DJ"})").value_or("?"),
            R"([{"rule_id":"zero_byte","rule_name":"Zero-byte files","filename":"a.mp3","path":"/media/DJ/a.mp3",)"
            R"("size_bytes":0,"action":"Quarantine"},{"rule_id":"tiny_media","rule_name":"Media files under 1KB",)"
            R"("filename":"a.mp3","path":"/media/DJ/a.mp3","size_bytes":0,"action":"Quarantine"}])");
}

}  // namespace
}  // namespace velmaris::commands
