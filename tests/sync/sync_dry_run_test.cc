/*
 * Tests sync_dry_run, which runs rsync -n --stats through a process runner and turns the result
 * into a SyncDryRun, and read_dry_run_statistics, which parses rsync's statistics text. Most tests
 * queue canned outputs on a RecordingProcessRunner, which hands out one per call in queue order
 * and records each argument list and environment. The last test runs the real rsync. Every call
 * gets the real file system, because the paths are checked before any run.
 */
#include "sync/sync_dry_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/process/posix_process_runner.h"
#include "core/process/recording_process_runner.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

// An unreadable line leaves its figure at 0, and the function returns figures, never an error.
// Units are powers of 1000, so 1.23K is 1,230, and commas group thousands. In the first case the
// bytes, 2,500,000, are those of the Total transferred file size line, not of the 9.99G total.
// 18446744073709551616 is one past the largest 64-bit value, and 18446.8P exceeds it too, so both
// give 0.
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
  // files_listed reads the Number of files line and skips its bracketed breakdown, so 1,202 gives
  // 1202.
  EXPECT_EQ(read_dry_run_statistics("Number of files: 1,202 (reg: 1,201, dir: 1)\n").files_listed, 1202u);
  EXPECT_EQ(read_dry_run_statistics("Number of files: 0\n").files_listed, 0u);
}

// sync_dry_run checks its paths on this file system before it starts rsync, so the refusal test
// needs real folders.
fs::FileSystem& real_files() { return fs::PosixFileSystem::instance(); }

TEST(SyncDryRunTest, RunsRsyncOnAbsolutePathsInTheCLocaleAndRepliesWithThePathsAsGiven) {
  testing::TempFolder temp;
  // Moving the working folder into temp makes the relative paths below resolve under cwd. cwd is
  // read after the move so it can build the expected arguments.
  ScopedWorkingFolder here(temp.path());
  const std::string cwd = std::filesystem::current_path().string();
  process::RecordingProcessRunner runner;
  runner.queue(process::exited_with(0, "Number of regular files transferred: 3\nTotal file size: 1.50K bytes\n"));
  runner.queue(process::exited_with(0, "Total file size: 1.50K bytes\n"));

  // rsync gets relative paths made absolute, the source with a trailing slash so its contents are
  // copied, while the reply keeps the paths as given.
  Result<SyncDryRun> dry_run = sync_dry_run(real_files(), runner, "Live:2024", "Backup");
  ASSERT_OK(dry_run);
  // 1500 bytes display as 1.5 KB: 1500 / 1024 is about 1.46, shown to one decimal. The last test's
  // 2,500,000 bytes give 2.4 MB the same way.
  EXPECT_EQ(json::write_compact(*dry_run),
            R"({"source":"Live:2024","destination":"Backup","files_to_transfer":3,"total_size_bytes":1500,)"
            R"("total_size_display":"1.5 KB","error_line_count":0,"error_lines":[]})");
  // Absolute paths pass through unchanged, trailing slash included, after the -- that ends rsync's
  // options.
  ASSERT_OK(sync_dry_run(real_files(), runner, "/media/A/", "/media/B"));
  EXPECT_EQ(runner.calls(), (std::vector<std::vector<std::string>>{
                                {"rsync", "-8", "-avhn", "--stats", "--", cwd + "/Live:2024/", cwd + "/Backup"},
                                {"rsync", "-8", "-avhn", "--stats", "--", "/media/A/", "/media/B"},
                            }));
  // Every run gets LC_ALL=C.UTF-8, so rsync writes its figures in the dot-decimal form that
  // read_dry_run_statistics parses, whatever the user's locale.
  const process::EnvironmentOverrides c_locale = {{"LC_ALL", "C.UTF-8"}};
  EXPECT_EQ(runner.environments(), (std::vector<process::EnvironmentOverrides>{c_locale, c_locale}));
}

TEST(SyncDryRunTest, ADestinationInsideItsSourceIsRefusedBeforeRsyncRuns) {
  testing::TempFolder temp;
  std::filesystem::create_directories(temp / "small");
  process::RecordingProcessRunner runner;  // nothing queued: a run would fail differently
  // Both a folder under the source and the source itself are refused. small/backup is never
  // created, so the destination need not exist. No call is recorded, so the refusal comes before
  // rsync starts.
  for (const std::string& destination : {(temp / "small" / "backup").string(), (temp / "small").string()}) {
    SCOPED_TRACE(destination);
    EXPECT_ERR(sync_dry_run(real_files(), runner, (temp / "small").string(), destination),
               "The destination lies inside the source: " + destination);
  }
  EXPECT_TRUE(runner.calls().empty());
}

// rsync's standard error when it could not read one folder of the source.
constexpr std::string_view kLockedFolderErrors =
    "rsync: [sender] opendir \"/media/A/locked\" failed: Permission denied (13)\n"
    "rsync error: some files/attrs were not transferred (see previous errors) (code 23) at main.c(1338) "
    "[sender=3.2.7]\n";

// Exits 23 and 24 that come with statistics still succeed: the figures come from standard output,
// and the message lines go into error_lines. rsync's closing error or warning line is left out
// when other message lines exist, and kept when it is the only one. Lines from standard error come
// before those found on standard output, and text counts as a message only at the start of a line.
TEST(SyncDryRunTest, WhatASyncWouldMeetComesAsAWarningBesideTheFigures) {
  const std::string statistics =
      "Number of files: 5 (reg: 2, dir: 3)\nNumber of regular files transferred: 2\nTotal file size: 4 bytes\n";
  // With 103 opendir lines, error_line_count reaches 103 while error_lines keeps only the first
  // 100. The closing line counts in neither.
  std::string many_errors;
  std::vector<std::string> first_hundred;
  for (int i = 1; i <= 103; ++i) {
    const std::string line = "rsync: [sender] opendir \"/A/" + std::to_string(i) + "\" failed";
    many_errors += line + "\n";
    if (i <= 100) first_hundred.push_back(line);
  }
  many_errors += "rsync error: some files/attrs were not transferred (code 23)\n";
  const struct {
    std::string_view name;
    process::ProcessOutput output;
    std::uint64_t count;
    std::vector<std::string> lines;
  } cases[] = {
      {"an unreadable folder",
       process::exited_with(23, statistics, std::string(kLockedFolderErrors)),
       1,
       {"rsync: [sender] opendir \"/media/A/locked\" failed: Permission denied (13)"}},
      {"a file that vanished",
       process::exited_with(24, statistics,
                            "file has vanished: \"/media/A/b.mp3\"\nrsync warning: some files vanished before they "
                            "could be transferred (code 24)\n"),
       1,
       {"file has vanished: \"/media/A/b.mp3\""}},
      {"more lines than are kept", process::exited_with(23, statistics, many_errors), 103, first_hundred},
      // rsync writes one of the two lines about a folder in the way of a file
      // on standard output.
      {"a folder in the way",
       process::exited_with(23,
                            "sending incremental file list\ncannot delete non-empty directory: a.mp3\n\n" + statistics,
                            "could not make way for new regular file: a.mp3\nrsync error: some files/attrs were not "
                            "transferred (see previous errors) (code 23)\n"),
       2,
       {"could not make way for new regular file: a.mp3", "cannot delete non-empty directory: a.mp3"}},
      // Names that hold such words are no messages: only the line's start tells.
      {"names that look like messages",
       process::exited_with(0,
                            "sending incremental file list\nKaraoke/could not make way for new regular file: x.mp3\n"
                            "Live/rsync: [receiver] write failed.mp3\nfailed to sync.mp3\nskipping intro.mp3\n" +
                                statistics),
       0,
       {}},
      {"23 with no line about an entry",
       process::exited_with(23, statistics, "rsync error: some files/attrs were not transferred (code 23)\n"),
       1,
       {"rsync error: some files/attrs were not transferred (code 23)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    process::RecordingProcessRunner runner;
    runner.queue(c.output);
    Result<SyncDryRun> dry_run = sync_dry_run(real_files(), runner, "/media/A", "/media/B");
    ASSERT_OK(dry_run);
    // All cases share the statistics text, so the figures are 2 files and 4 bytes whatever the
    // exit status.
    EXPECT_EQ(dry_run->files_to_transfer, 2u);
    EXPECT_EQ(dry_run->total_size_bytes, 4u);
    EXPECT_EQ(dry_run->error_line_count, c.count);
    EXPECT_EQ(dry_run->error_lines, c.lines);
  }
}

// A runner error comes back as "Failed to run rsync dry-run:" plus its text. A failed run comes
// back as "rsync dry-run failed:" plus rsync's standard error verbatim. Unlike the previous test,
// exit 23 here lists no files and exit 24 has no statistics, and both of these fail.
TEST(SyncDryRunTest, FailsWithTheStartFailureOrRsyncsOwnMessage) {
  process::RecordingProcessRunner runner;
  runner.queue(Err("Failed to run rsync: No such file or directory (os error 2)"));
  // 23 without the statistics of any entry: the source itself could not be read.
  runner.queue(process::exited_with(23, "Number of files: 0\nNumber of regular files transferred: 0\n",
                                    "rsync: change_dir \"/nope\" failed\nrsync error: code 23\n"));
  runner.queue(process::exited_with(24, "", "rsync warning: code 24\n"));
  // Exit 1 fails even with statistics on standard output. The byte 0xff in standard error comes
  // back as U+FFFD.
  runner.queue(process::exited_with(1, "Number of files: 5\n", "bad \xff byte "));
  // A run ended by signal 9 has empty standard error, so its message is the prefix alone.
  process::ProcessOutput killed;
  killed.signal = 9;
  runner.queue(killed);

  // Each call takes the next queued output, so these expectations must stay in queue order.
  EXPECT_ERR(sync_dry_run(real_files(), runner, "/a", "/b"),
             "Failed to run rsync dry-run: No such file or directory (os error 2)");
  EXPECT_ERR(sync_dry_run(real_files(), runner, "/a", "/b"),
             "rsync dry-run failed: rsync: change_dir \"/nope\" failed\nrsync error: code 23\n");
  EXPECT_ERR(sync_dry_run(real_files(), runner, "/a", "/b"), "rsync dry-run failed: rsync warning: code 24\n");
  EXPECT_ERR(sync_dry_run(real_files(), runner, "/a", "/b"), "rsync dry-run failed: bad \uFFFD byte ");
  EXPECT_ERR(sync_dry_run(real_files(), runner, "/a", "/b"), "rsync dry-run failed: ");
}

// Three regular files of 1500, 2,500,000 and 0 bytes. All three count as files to transfer, the
// empty one too, and with -n nothing is copied.
TEST(SyncDryRunTest, RealRsyncCountsWhatItWouldCopyAndCopiesNothing) {
  testing::TempFolder temp;
  testing::write_test_file(temp / "source" / "a.mp3", std::string(1500, 'a'));
  testing::write_test_file(temp / "source" / "Karaoke" / "b.cdg", std::string(2500000, 'b'));
  testing::write_test_file(temp / "source" / "c.txt", "");
  const std::string source = (temp / "source").string();
  const std::string destination = (temp / "destination").string();

  Result<SyncDryRun> dry_run = sync_dry_run(real_files(), process::PosixProcessRunner::instance(), source, destination);
  ASSERT_OK(dry_run);
  EXPECT_EQ(dry_run->source, source);
  EXPECT_EQ(dry_run->files_to_transfer, 3u);
  // Reading the rounded 2.50M back drops the 1500 bytes of a.mp3 from the true total of 2,501,500.
  EXPECT_EQ(dry_run->total_size_bytes, 2500000u);  // rsync writes "2.50M"
  EXPECT_EQ(dry_run->total_size_display, "2.4 MB");
  EXPECT_FALSE(std::filesystem::exists(temp / "destination"));

  // A missing source makes rsync itself fail, and rsync's own No such file or directory message
  // follows the prefix.
  Result<SyncDryRun> failed =
      sync_dry_run(real_files(), process::PosixProcessRunner::instance(), (temp / "missing").string(), destination);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("rsync dry-run failed: ")) << failed.error();
  EXPECT_NE(failed.error().find("No such file or directory"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace velmaris::sync
