#include "sync/sync_dry_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/process/posix_process_runner.h"
#include "core/process/recording_process_runner.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

TEST(SyncDryRunTest, ReadsTheFileCountAndSizeOfRsyncStatistics) {
  const struct {
    std::string_view name;
    std::string_view output;
    std::uint64_t files;
    std::uint64_t bytes;
  } cases[] = {
      {"current statistics",
       "Number of files: 5 (reg: 3, dir: 2)\nNumber of created files: 4 (reg: 3, dir: 1)\n"
       "Number of regular files transferred: 1,234\nTotal file size: 9.99G bytes\n"
       "Total transferred file size: 2.50M bytes\nLiteral data: 0 bytes\n",
       1234, 2500000},
      {"older form", "Number of files transferred: 17\nTotal file size: 512 bytes\n", 17, 512},
      {"no statistics lines", "sending incremental file list\na.mp3\n", 0, 0},
      {"units", "Total file size: 1.23K bytes\n", 0, 1230},
      {"no fraction", "Total file size: 7G bytes\n", 0, 7000000000},
      {"petabytes", "Total file size: 1.5P bytes\n", 0, 1500000000000000},
      {"grouped bytes", "Total file size: 1,234,567 bytes\n", 0, 1234567},
      {"a plus sign", "Number of files transferred: +3\nTotal file size: +12 bytes\n", 3, 12},
      {"CRLF lines", "Number of regular files transferred: 4\r\nTotal file size: 1.00K bytes\r\n", 4, 1000},
      {"not numbers", "Number of regular files transferred: many\nTotal file size: 1.2.3K bytes\n", 0, 0},
      {"a lower-case or unknown unit", "Total file size: 1.5k bytes\n", 0, 0},
      {"a fraction without a unit", "Total file size: 1.5 bytes\n", 0, 0},
      {"empty figures", "Number of regular files transferred:\nTotal file size:\n", 0, 0},
      {"too large", "Number of files transferred: 18446744073709551616\nTotal file size: 18446.8P bytes\n", 0, 0},
      {"a later line replaces an earlier one",
       "Number of regular files transferred: 9\nNumber of regular files transferred: 2\n", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DryRunFigures figures = read_dry_run_statistics(c.output);
    EXPECT_EQ(figures.files_to_transfer, c.files);
    EXPECT_EQ(figures.total_size_bytes, c.bytes);
  }
}

TEST(SyncDryRunTest, RunsRsyncOnAbsolutePathsAndRepliesWithThePathsAsGiven) {
  testing::TempFolder temp;
  ScopedWorkingFolder here(temp.path());
  const std::string cwd = std::filesystem::current_path().string();
  process::RecordingProcessRunner runner;
  runner.queue(process::exited_with(0, "Number of regular files transferred: 3\nTotal file size: 1.50K bytes\n"));
  runner.queue(process::exited_with(0, "Total file size: 1.50K bytes\n"));

  Result<SyncDryRun> dry_run = sync_dry_run(runner, "Live:2024", "Backup");
  ASSERT_OK(dry_run);
  EXPECT_EQ(json::write_compact(*dry_run),
            R"({"source":"Live:2024","destination":"Backup","files_to_transfer":3,"total_size_bytes":1500,)"
            R"("total_size_display":"1.5 KB"})");
  ASSERT_OK(sync_dry_run(runner, "/media/A/", "/media/B"));
  EXPECT_EQ(runner.calls(), (std::vector<std::vector<std::string>>{
                                {"rsync", "-avhn", "--stats", "--", cwd + "/Live:2024/", cwd + "/Backup"},
                                {"rsync", "-avhn", "--stats", "--", "/media/A/", "/media/B"},
                            }));
}

TEST(SyncDryRunTest, FailsWithTheStartFailureOrRsyncsOwnMessage) {
  process::RecordingProcessRunner runner;
  runner.queue(Err("Failed to run rsync: No such file or directory (os error 2)"));
  runner.queue(process::exited_with(23, "", "rsync: change_dir \"/nope\" failed\nrsync error: code 23\n"));
  runner.queue(process::exited_with(1, "", "bad \xff byte "));
  process::ProcessOutput killed;
  killed.signal = 9;
  runner.queue(killed);

  EXPECT_ERR(sync_dry_run(runner, "/a", "/b"), "Failed to run rsync dry-run: No such file or directory (os error 2)");
  EXPECT_ERR(sync_dry_run(runner, "/a", "/b"),
             "rsync dry-run failed: rsync: change_dir \"/nope\" failed\nrsync error: code 23\n");
  EXPECT_ERR(sync_dry_run(runner, "/a", "/b"), "rsync dry-run failed: bad \uFFFD byte ");
  EXPECT_ERR(sync_dry_run(runner, "/a", "/b"), "rsync dry-run failed: ");
}

TEST(SyncDryRunTest, RealRsyncCountsWhatItWouldCopyAndCopiesNothing) {
  testing::TempFolder temp;
  testing::write_test_file(temp / "source" / "a.mp3", std::string(1500, 'a'));
  testing::write_test_file(temp / "source" / "Karaoke" / "b.cdg", std::string(2500000, 'b'));
  testing::write_test_file(temp / "source" / "c.txt", "");
  const std::string source = (temp / "source").string();
  const std::string destination = (temp / "destination").string();

  Result<SyncDryRun> dry_run = sync_dry_run(process::PosixProcessRunner::instance(), source, destination);
  ASSERT_OK(dry_run);
  EXPECT_EQ(dry_run->source, source);
  EXPECT_EQ(dry_run->files_to_transfer, 3u);
  EXPECT_EQ(dry_run->total_size_bytes, 2500000u);  // rsync writes "2.50M"
  EXPECT_EQ(dry_run->total_size_display, "2.4 MB");
  EXPECT_FALSE(std::filesystem::exists(temp / "destination"));

  Result<SyncDryRun> failed =
      sync_dry_run(process::PosixProcessRunner::instance(), (temp / "missing").string(), destination);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("rsync dry-run failed: ")) << failed.error();
  EXPECT_NE(failed.error().find("No such file or directory"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace velmaris::sync
