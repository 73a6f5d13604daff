/*
 * Checks that the recording runner stores every argv it is given, including runs that fail. Runs
 * are answered with the queued results in the order they were queued. Once the queue is empty, a
 * run fails with an error naming the program.
 */
#include "core/process/recording_process_runner.h"

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::process {
namespace {

TEST(RecordingProcessRunnerTest, RecordsEachArgvAndAnswersInQueueOrder) {
  RecordingProcessRunner runner;
  runner.queue(exited_with(0, "first"));
  runner.queue(Err("Failed to run rsync: No such file or directory (os error 2)"));

  auto first = runner.run({"df", "-k", "/media/drive"});
  ASSERT_OK(first);
  EXPECT_EQ(first->standard_output, "first");
  EXPECT_EQ(first->exit_code, 0);
  EXPECT_ERR(runner.run({"rsync", "-a"}),
             "Failed to run rsync: No such file or directory (os error 2)");
  EXPECT_ERR(runner.run({"sync"}), "RecordingProcessRunner: nothing queued for sync");

  EXPECT_EQ(runner.calls(), (std::vector<std::vector<std::string>>{
                                {"df", "-k", "/media/drive"}, {"rsync", "-a"}, {"sync"}}));
}

}  // namespace
}  // namespace velmaris::process
