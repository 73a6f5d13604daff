/*
 * Tests simulate_reorg and execute_reorg_phase with a plan built as JSON text around one real file
 * on a drive folder under HOME. The simulation repeats the totals stated in the plan. A duplicate
 * field refuses the whole plan before any move is made. A valid phase moves the file, and a phase
 * index past the end is an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/command_test_fixture.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::commands {
namespace {

using velmaris::testing::read_test_file;
using velmaris::testing::write_test_file;

// The reorganisation commands as the page calls them.
class ReorganizeCommandsTest : public CommandTest {
 protected:
  // Folds an error into the returned text, so successes and failures are compared the same way.
  std::string answer(std::string_view name, std::string args) {
    Result<std::string> result = call(name, std::move(args));
    return result ? *result : result.error();
  }
  const std::filesystem::path drive_ = home_ / "Drive";
};

TEST_F(ReorganizeCommandsTest, APlanComesBackWholeAndARepeatedFieldIsRefused) {
  write_test_file(drive_ / "in/song.mp3", "abc");
  const std::string move = R"({"source_path":")" + (drive_ / "in/song.mp3").string() + R"(","destination_folder":")" +
                           (drive_ / "Audio Music").string() +
                           R"(","filename":"song.mp3","size_bytes":3,"collision":false,"collision_action":"none"})";
  // file_count 7 and total_files_to_move 9 differ on purpose from the single real move. The
  // simulation answers 9 and 7, so it reports the plan's stated numbers rather than counting
  // moves.
  const std::string plan =
      R"({"drive_name":"D","drive_path":")" + drive_.string() +
      R"(","scan_id":"s","phases":[{"name":"Consolidate Audio Music","description":"d","moves":[)" + move +
      R"(],"file_count":7,"total_bytes":3}],"summary":{"total_files_to_move":9,)"
      R"("total_bytes_to_move":3,"total_phases":0,"target_folders":[],)"
      R"("files_already_organized":0,"collision_count":0},"excluded_folders":[]})";
  EXPECT_EQ(answer("simulate_reorg", R"({"plan":)" + plan + "}"),
            R"({"total_moves":9,"collisions":0,"skip_duplicates":0,"keep_both":0,"total_bytes":3,)"
            R"("phase_summaries":[{"name":"Consolidate Audio Music","moves":7,"collisions":0,"bytes":3}]})");
  std::string repeated = plan;
  // 14 is the length of "size_bytes":3; the replacement makes that key appear twice in the one
  // move record.
  repeated.replace(repeated.find(R"("size_bytes":3)"), 14, R"("size_bytes":3,"size_bytes":3)");
  EXPECT_EQ(answer("execute_reorg_phase", R"({"plan":)" + repeated + R"(,"phaseIndex":0})"),
            "invalid args `plan` for command `execute_reorg_phase`: duplicate field `size_bytes`");
  // The refused call left the file where it was.
  EXPECT_TRUE(std::filesystem::exists(drive_ / "in/song.mp3"));
  // The one listed move is made, so moved is 1 even though the phase states a file_count of 7.
  EXPECT_EQ(answer("execute_reorg_phase", R"({"plan":)" + plan + R"(,"phaseIndex":0})"),
            R"({"phase_name":"Consolidate Audio Music","moved":1,"skipped":0,"failed":0,"errors":[],"bytes_moved":3})");
  EXPECT_EQ(read_test_file(drive_ / "Audio Music/song.mp3"), "abc");
  // The plan has only one phase, so index 1 is out of range.
  EXPECT_EQ(answer("execute_reorg_phase", R"({"plan":)" + plan + R"(,"phaseIndex":1})"), "Phase index 1 out of range");
}

}  // namespace
}  // namespace velmaris::commands
