// Syncs whose rsync ends while the application is closed, with the real
// rsync: a later run, which never saw them, judges each by the exit status
// that its waiting parent wrote, whatever the names in its log look like.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/process/exit_status_keeper.h"
#include "sync/rsync_paths.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

using UnwatchedSyncTest = SyncTest;

TEST_F(UnwatchedSyncTest, ASyncThatEndedWhileTheApplicationWasClosedIsJudgedByRsyncsExitStatus) {
  const struct {
    std::string_view name;
    bool source_exists;
    std::string_view status_file;
    SyncStatus polled;
    bool shown_failed;  // else offered as stored
  } cases[] = {
      {"copied", true, "exit 0\n", SyncStatus::kCompleted, false},
      {"the source is gone", false, "exit 23\n", SyncStatus::kFailed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path source = temp_.path() / "Library";
    std::filesystem::remove_all(source);
    if (c.source_exists) make_source("Library");
    const SyncOperation started = sync_to_end(source.string(), (temp_.path() / "Backup").string());
    ASSERT_TRUE(started.exit_status_path.has_value());
    EXPECT_EQ(testing::read_test_file(*started.exit_status_path), c.status_file);

    // Each opening of the view in a later run, and its polls, say the same.
    for (int opening = 0; opening < 2; ++opening) {
      const std::optional<SyncOperation> found = resumable_by(later_run_seams());
      EXPECT_EQ(found, c.shown_failed ? as_failed(started) : started);
      const SyncProgress polled = progress_by(later_run_seams());
      EXPECT_EQ(polled.status, c.polled);
      if (c.shown_failed) {
        ASSERT_FALSE(polled.error_lines.empty());
        EXPECT_NE(polled.error_lines.front().find("change_dir"), std::string::npos) << polled.error_lines.front();
        EXPECT_TRUE(polled.error_lines.back().starts_with("rsync error: some files/attrs were not transferred"))
            << polled.error_lines.back();
      } else {
        EXPECT_TRUE(polled.error_lines.empty());
      }
    }
    EXPECT_EQ(stored(), started);
  }
  EXPECT_EQ(testing::read_test_file(temp_.path() / "Backup" / "a.mp3"), "first song");
}

// The pid of the one child of `parent`; 0 when /proc does not list it.
pid_t only_child_of(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// A source whose folders are named like the closing summary of rsync, which
// rsync lists before the many files of "zz", and a sync of it killed right
// after it listed them, while the application was closed. Its output goes to
// a pipe that the test copies into the log up to those names and then reads
// no more, so rsync stops there (the pipe full) until it is killed: the log
// ends with the names, as a log of a sync killed at that point does.
TEST_F(UnwatchedSyncTest, ASyncKilledHalfWayIsInterruptedWhateverItsFolderNamesLookLike) {
  const std::filesystem::path source = temp_.path() / "Library";
  testing::write_test_file(source / "sent 1 bytes  received 2 bytes  3 bytes" / "sec" / "a.mp3", "first");
  testing::write_test_file(source / "total size is 4  speedup is 1.00" / "x" / "b.mp3", "second");
  for (int i = 0; i < 5000; ++i) testing::write_test_file(source / "zz" / ("song " + std::to_string(i) + ".mp3"), "z");
  constexpr std::string_view kLastName = "total size is 4  speedup is 1.00/x/b.mp3\n";

  enum class Kill { kEverything, kRsync, kRsyncStopped };
  const struct {
    std::string_view name;
    Kill kill;
    std::optional<std::string_view> status_file;
  } cases[] = {
      // The waiting parent killed too, as when the machine goes off.
      {"the waiting parent and rsync killed", Kill::kEverything, std::nullopt},
      {"rsync killed", Kill::kRsync, "signal 9\n"},
      // rsync ends with 20 when it is sent SIGTERM, SIGINT or SIGHUP.
      {"rsync stopped", Kill::kRsyncStopped, "exit 20\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path destination = temp_.path() / "Backup";
    std::filesystem::remove_all(destination);
    SyncOperation record;
    record.id = "0badc0de-0000-4000-8000-000000000000";
    record.source = source.string();
    record.destination = destination.string();
    record.status = SyncStatus::kRunning;
    record.log_path = (data() / "sync_logs" / "sync_0badc0de.log").string();
    record.exit_status_path = (data() / "sync_logs" / "sync_0badc0de.status").string();
    std::filesystem::create_directories(data() / "sync_logs");
    std::filesystem::remove(*record.exit_status_path);

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    fs::File read_end(fds[0]);
    fs::File write_end(fds[1]);
    Result<pid_t> keeper = process::start_detached_keeping_status(
        {"nohup", "rsync", "-8", "-avh", "--progress", "--", source.string() + "/", destination.string()}, write_end,
        write_end, rsync_environment(), *record.exit_status_path);
    ASSERT_OK(keeper);
    write_end = fs::File();
    record.pid = static_cast<std::uint32_t>(*keeper);
    write_store(record);

    std::string output;
    char buffer[4096];
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
      const ssize_t count = ::read(read_end.fd(), buffer, sizeof buffer);
      ASSERT_GT(count, 0) << output;
      output.append(buffer, static_cast<std::size_t>(count));
      end = output.find(kLastName);
    }
    ASSERT_NE(output.find("sent 1 bytes  received 2 bytes  3 bytes/sec/\n"), std::string::npos) << output;
    testing::write_test_file(record.log_path, output.substr(0, end + kLastName.size()));

    const pid_t rsync = only_child_of(*keeper);
    switch (c.kill) {
      case Kill::kEverything:
        ASSERT_EQ(::kill(-*keeper, SIGKILL), 0);
        break;
      case Kill::kRsync:
        ASSERT_NE(rsync, 0) << "/proc does not list the waiting parent's child";
        ASSERT_EQ(::kill(rsync, SIGKILL), 0);
        break;
      case Kill::kRsyncStopped:
        ASSERT_NE(rsync, 0) << "/proc does not list the waiting parent's child";
        ASSERT_EQ(::kill(rsync, SIGTERM), 0);
        break;
    }
    // What rsync still writes is read, and dropped, until every writer is gone.
    while (::read(read_end.fd(), buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    ASSERT_EQ(::waitpid(*keeper, &status, 0), *keeper);
    if (c.status_file) {
      EXPECT_EQ(testing::read_test_file(*record.exit_status_path), *c.status_file);
    } else {
      EXPECT_FALSE(std::filesystem::exists(*record.exit_status_path));
    }
    EXPECT_FALSE(std::filesystem::exists(destination / "zz" / "song 4999.mp3"));

    EXPECT_EQ(progress_by(later_run_seams()).status, SyncStatus::kPaused);
    EXPECT_EQ(resumable_by(later_run_seams()), as_paused(record));
    EXPECT_EQ(stored(), as_paused(record));

    // Recorded by an earlier version, without a status file, the same log
    // tells the same.
    SyncOperation earlier = record;
    earlier.exit_status_path.reset();
    write_store(earlier);
    EXPECT_EQ(progress_by(later_run_seams()).status, SyncStatus::kPaused);
    EXPECT_EQ(resumable_by(later_run_seams()), as_paused(earlier));
  }
}

}  // namespace
}  // namespace velmaris::sync
