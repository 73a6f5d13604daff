// Clone, merge, sync and its dry run on a source and destination that
// overlap, however the overlap is spelled: each refuses before anything is
// made or copied, and every file around stays byte for byte as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/fs/posix_file_system.h"
#include "core/process/recording_process_runner.h"
#include "support/alias_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"
#include "sync/drive_copy.h"
#include "sync/sync_dry_run.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

using std::filesystem::path;
using testing::AliasFileSystem;

constexpr std::string_view kSkip = "skip: ";

// How a call ended: its error text, or "ok" followed by its item errors.
template <typename T>
std::string outcome(const Result<T>& result, const std::vector<std::string>& errors) {
  if (!result) return result.error();
  std::string text = "ok";
  for (const std::string& error : errors) text += "; " + error;
  return text;
}

// The drive P holds Music, whose track.mp3 is the only copy of that song
// (and Music/Music/track.mp3 another one); S is a library beside it; D
// holds a link to S; X and Y are empty folders where S and P are mounted a
// second time where the test may mount.
class OverlappingCopiesTest : public SyncTest {
 protected:
  OverlappingCopiesTest() {
    testing::write_test_file(at("P/track.mp3"), "the drive's own song");
    testing::write_test_file(at("P/Music/track.mp3"), "the only copy");
    testing::write_test_file(at("P/Music/Music/track.mp3"), "a nested song");
    testing::write_test_file(at("S/a.mp3"), "a");
    testing::write_test_file(at("S/Sub/b.mp3"), "b");
    std::filesystem::create_directories(at("D"));
    std::filesystem::create_directories(at("X"));
    std::filesystem::create_directories(at("Y"));
    std::filesystem::create_directory_symlink(at("S"), at("D/toS"));
    std::filesystem::create_directory_symlink(at("P"), at("toP"));
  }

  std::string at(std::string_view relative) const { return (temp_.path() / relative).string(); }

  // Seams whose starter never starts anything: a sync that got past its
  // checks would fail with this text instead of copying.
  SyncSeams seams_without_start(fs::FileSystem& file_system) {
    return SyncSeams{file_system, clock_, children_,
                     [](const std::vector<std::string>&, const fs::File&, const fs::File&,
                        const process::EnvironmentOverrides&,
                        const std::filesystem::path&) -> Result<pid_t> { return Err("not started"); }};
  }

  // The outcomes of clone, merge, sync and dry run, in that order.
  std::vector<std::string> run_all(fs::FileSystem& file_system, const std::string& source,
                                   const std::string& destination) {
    Result<CloneResult> cloned = clone_drive(file_system, source, destination, false);
    Result<MergeResult> merged = merge_drives(file_system, {source}, destination, false);
    Result<SyncOperation> started = start_rsync(seams_without_start(file_system), source, destination);
    process::RecordingProcessRunner runner;  // nothing queued: a run fails otherwise
    Result<SyncDryRun> dry_run = sync_dry_run(file_system, runner, source, destination);
    return {outcome(cloned, cloned ? cloned->errors : std::vector<std::string>{}),
            outcome(merged, merged ? merged->errors : std::vector<std::string>{}), outcome(started, {}),
            outcome(dry_run, {})};
  }

  struct Case {
    std::string label;
    std::string source;
    std::string destination;
    bool source_inside = false;  // else the destination lies inside the source
  };

  // What each command answers to `c`.
  std::vector<std::string> expected(const Case& c) const {
    if (c.source_inside) {
      const std::string refused = "The source lies inside the destination: " + c.source;
      return {refused, "ok; " + refused, refused, refused};
    }
    const std::string refused = "The destination lies inside the source: " + c.destination;
    return {refused, refused, refused, refused};
  }
};

TEST_F(OverlappingCopiesTest, EveryCommandRefusesAnOverlapBeforeWritingAnything) {
  const std::map<std::string, std::string> before = testing::tree_snapshot(temp_.path());
  const std::vector<Case> cases = {
      {"source inside the destination", at("P/Music"), at("P"), true},
      {"source inside, the destination with a trailing slash", at("P/Music"), at("P") + "/", true},
      {"destination inside the source", at("S"), at("S/backup/new")},
      {"the same folder", at("S"), at("S")},
      {"the same folder, spelled with a slash and a dot", at("S") + "/", at("S/.")},
      {"destination through a link", at("S"), at("D/toS/backup")},
      {"source through a link", at("toP/Music"), at("P"), true},
      {"destination climbing back into the source", at("S"), at("S/Sub/../backup")},
      {"destination through a missing folder and ..", at("S"), at("D/new/../toS/backup")},
      {"source climbing out of a sub-folder", at("P/Music/Music/.."), at("P"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(run_all(fs::PosixFileSystem::instance(), c.source, c.destination), expected(c));
    EXPECT_EQ(testing::tree_snapshot(temp_.path()), before);
  }
}

// A resume starts the recorded pair again: one that overlaps is refused as a
// start is, before anything is written (the record's lock file too).
TEST_F(OverlappingCopiesTest, AResumeOfARecordedPairThatOverlapsWritesNothing) {
  SyncOperation recorded;
  recorded.id = "0badc0de-0000-4000-8000-000000000000";
  recorded.source = at("S");
  recorded.destination = at("D/toS/backup");
  recorded.status = SyncStatus::kPaused;
  recorded.log_path = (data() / "sync_logs" / "sync_0badc0de.log").string();
  write_store(recorded);
  const std::map<std::string, std::string> before = testing::tree_snapshot(temp_.path());
  EXPECT_ERR(sync_resume(seams_without_start(fs::PosixFileSystem::instance())),
             "The destination lies inside the source: " + recorded.destination);
  EXPECT_EQ(testing::tree_snapshot(temp_.path()), before);
}

// A folder seen under a second path that no link explains, as a bind mount
// shows it (here without mounting): told apart by device and inode.
TEST_F(OverlappingCopiesTest, ASecondPathOfTheSameFolderIsSeenByDeviceAndInode) {
  const std::map<std::string, std::string> before = testing::tree_snapshot(temp_.path());
  AliasFileSystem s_at_x(at("S"), at("X"));
  AliasFileSystem p_at_y(at("P"), at("Y"));
  const struct {
    Case c;
    AliasFileSystem& file_system;
  } cases[] = {
      {{"destination inside the source", at("S"), at("X/backup")}, s_at_x},
      {{"the same folder", at("X"), at("S")}, s_at_x},
      {{"source inside the destination", at("Y/Music"), at("P"), true}, p_at_y},
      {{"destination holding the source", at("P/Music"), at("Y"), true}, p_at_y},
  };
  for (const auto& [c, file_system] : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(run_all(file_system, c.source, c.destination), expected(c));
    EXPECT_EQ(testing::tree_snapshot(temp_.path()), before);
  }
  // Beside each other, the two are copied as usual.
  auto cloned = clone_drive(s_at_x, at("X"), at("P/backup"), false);
  ASSERT_OK(cloned);
  EXPECT_EQ(cloned->files_copied, 2u);
}

// Runs `work` in a child process with a mount namespace of its own (nothing
// it mounts is seen outside it, and it all ends with the child) and returns
// what `work` returned, or kSkip and the reason where the namespace cannot
// be had.
std::string in_own_mount_namespace(const std::function<std::string()>& work) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::string(kSkip) + "pipe: " + std::strerror(errno);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string report;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report = std::string(kSkip) + "a mount namespace of its own: " + std::strerror(errno);
    } else {
      report = work();
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t count = ::write(pipe_fds[1], report.data() + done, report.size() - done);
      if (count <= 0 && errno != EINTR) break;
      if (count > 0) done += static_cast<std::size_t>(count);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t count; (count = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (count > 0) report.append(buffer, static_cast<std::size_t>(count));
    if (count < 0 && errno != EINTR) break;
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return report;
}

TEST_F(OverlappingCopiesTest, ABindMountOfTheSourceOrTheDestinationIsSeen) {
  const std::map<std::string, std::string> before = testing::tree_snapshot(temp_.path());
  const std::vector<Case> cases = {
      {"destination inside the source", at("S"), at("X/backup")},
      {"the same folder", at("X"), at("S")},
      {"source inside the destination", at("Y/Music"), at("P"), true},
      {"destination holding the source", at("P/Music"), at("Y"), true},
  };
  const std::string report = in_own_mount_namespace([&]() -> std::string {
    if (::mount(at("S").c_str(), at("X").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(at("P").c_str(), at("Y").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return std::string(kSkip) + "mount --bind: " + std::strerror(errno);
    }
    std::string lines;
    for (const Case& c : cases) {
      for (const std::string& answer : run_all(fs::PosixFileSystem::instance(), c.source, c.destination)) {
        lines += answer + "\n";
      }
    }
    return lines;
  });
  if (report.starts_with(kSkip)) GTEST_SKIP() << report;
  std::string expected_lines;
  for (const Case& c : cases) {
    for (const std::string& answer : expected(c)) expected_lines += answer + "\n";
  }
  EXPECT_EQ(report, expected_lines);
  EXPECT_EQ(testing::tree_snapshot(temp_.path()), before);
}

// The source inside the destination is that source's error line; the other
// sources are merged all the same.
TEST_F(OverlappingCopiesTest, AMergeGoesOnWithTheSourcesOutsideTheDestination) {
  auto merged = merge_drives(fs::PosixFileSystem::instance(), {at("P/Music"), at("S")}, at("P"), false);
  ASSERT_OK(merged);
  EXPECT_EQ(merged->errors, std::vector<std::string>{"The source lies inside the destination: " + at("P/Music")});
  EXPECT_EQ(merged->files_copied, 2u);
  EXPECT_EQ(merged->files_failed, 0u);
  EXPECT_EQ(testing::tree_snapshot(at("P")), (std::map<std::string, std::string>{
                                                 {"Music", "folder"},
                                                 {"Music/Music", "folder"},
                                                 {"Music/Music/track.mp3", "file:a nested song"},
                                                 {"Music/track.mp3", "file:the only copy"},
                                                 {"Sub", "folder"},
                                                 {"Sub/b.mp3", "file:b"},
                                                 {"a.mp3", "file:a"},
                                                 {"track.mp3", "file:the drive's own song"},
                                             }));
}

}  // namespace
}  // namespace velmaris::sync
