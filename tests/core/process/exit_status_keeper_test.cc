/*
 * Tests the exit status keeper. start_detached_keeping_status starts a waiting parent, which runs
 * the program as its child and writes how that child ended to a status file. The parent then exits
 * to match: with the child's code, or with 128 plus the signal number. parse_child_end,
 * format_child_end and read_child_end handle the file's two forms, "exit N" and "signal N".
 * run_exit_status_keeper takes over main only when the first argument is
 * kExitStatusKeeperArgument.
 */
#include "core/process/exit_status_keeper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/file.h"
#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris::process {
namespace {

TEST(ExitStatusKeeperTest, ReadsOnlyTheTwoFormsOfTheStatusFile) {
  const struct {
    std::string_view text;
    std::optional<ChildEnd> end;
  } cases[] = {
      {"exit 0\n", ChildEnd{0, 0}},
      {"exit 23\n", ChildEnd{23, 0}},
      {"exit 255\n", ChildEnd{255, 0}},
      {"signal 9\n", ChildEnd{std::nullopt, 9}},
      {"signal 64\n", ChildEnd{std::nullopt, 64}},
      {"", std::nullopt},
      {"exit 0", std::nullopt},  // cut short
      {"exit \n", std::nullopt},
      {"exit 256\n", std::nullopt},
      {"exit -1\n", std::nullopt},
      {"exit +1\n", std::nullopt},
      {"exit 0023\n", std::nullopt},
      {"exit 0 \n", std::nullopt},
      {"exit 0\nexit 1\n", std::nullopt},
      {"Exit 0\n", std::nullopt},
      {"signal 0\n", std::nullopt},
      {"signal 65\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Accepted text is one lowercase word, a space, a decimal number without sign or leading zero,
    // and one final newline. Exit codes run 0 to 255 and signals 1 to 64.
    EXPECT_EQ(parse_child_end(c.text), c.end);
    if (c.end) {
      // Each accepted text formats back to exactly itself, so the two functions round-trip.
      EXPECT_EQ(format_child_end(*c.end), c.text);
    }
  }
  testing::TempFolder temp;
  // A status file that does not exist reads as no end.
  EXPECT_EQ(read_child_end(fs::PosixFileSystem::instance(), temp / "none.status"), std::nullopt);
}

class KeptChildTest : public ::testing::Test {
 protected:
  KeptChildTest() {
    // Opened like the log in the detached tests: one file, two descriptors sharing one offset.
    log_ = fs::File(::open((temp_ / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    second_ = fs::File(::fcntl(log_.fd(), F_DUPFD_CLOEXEC, 0));
  }

  std::filesystem::path status_file() const { return temp_ / "child.status"; }

  // Starts `argv` under a waiting parent, waits for that parent and returns
  // how it ended.
  std::optional<ChildEnd> run_kept(const std::vector<std::string>& argv, const EnvironmentOverrides& environment = {}) {
    Result<pid_t> keeper = start_detached_keeping_status(argv, log_, second_, environment, status_file());
    EXPECT_TRUE(keeper.has_value()) << keeper.error();
    if (!keeper) return std::nullopt;
    // Kept so that a test can compare the waiting parent's pid with what its child reports.
    keeper_pid_ = *keeper;
    int status = 0;
    EXPECT_EQ(::waitpid(*keeper, &status, 0), *keeper);
    // WEXITSTATUS is only meaningful after WIFEXITED, so any other end is read as a signal.
    if (WIFEXITED(status)) return ChildEnd{WEXITSTATUS(status), 0};
    return ChildEnd{std::nullopt, WTERMSIG(status)};
  }

  testing::TempFolder temp_;
  fs::File log_;
  fs::File second_;
  pid_t keeper_pid_ = 0;
};

TEST_F(KeptChildTest, TheWaitingParentWritesHowItsChildEndedAndEndsAlike) {
  const struct {
    std::string_view name;
    std::vector<std::string> argv;
    std::string_view status_file;
    int parent_exit;
    std::string_view log;
  } cases[] = {
      {"success", {"true"}, "exit 0\n", 0, ""},
      {"an exit status", {"sh", "-c", "echo out; echo err >&2; exit 23"}, "exit 23\n", 23, "out\nerr\n"},
      {"a signal", {"sh", "-c", "kill -KILL $$"}, "signal 9\n", 128 + 9, ""},
      {"no such program",
       {"velmaris-no-such-program"},
       "exit 127\n",
       127,
       "Failed to start velmaris-no-such-program: No such file or directory (os error 2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::ftruncate(log_.fd(), 0), 0);
    // ftruncate leaves the offset where it was, so without this rewind the next write would land
    // past the end and leave NUL bytes before it.
    ASSERT_EQ(::lseek(log_.fd(), 0, SEEK_SET), 0);
    // Removing the old status file keeps a case from passing on the previous case's file.
    std::filesystem::remove(status_file());
    // For kill -KILL the file says "signal 9" while the parent exits 137 (128 + 9); a missing
    // program gives exit 127, with the failure line in the log.
    EXPECT_EQ(run_kept(c.argv), (ChildEnd{c.parent_exit, 0}));
    EXPECT_EQ(testing::read_test_file(status_file()), c.status_file);
    EXPECT_EQ(read_child_end(fs::PosixFileSystem::instance(), status_file()), parse_child_end(c.status_file));
    EXPECT_EQ(testing::read_test_file(temp_ / "log"), c.log);
  }
}

TEST_F(KeptChildTest, TheChildRunsInTheWaitingParentsSessionWithItsOwnVariables) {
  // Fields 5 and 6 of stat are group and session. Both equal the waiting parent's pid, so the
  // parent leads the session and the child stays in it.
  EXPECT_EQ(run_kept({"sh", "-c", "set -- $(cut -d' ' -f5,6 /proc/$$/stat); echo \"$LC_ALL group=$1 session=$2\""},
                     {{"LC_ALL", "C.UTF-8"}}),
            (ChildEnd{0, 0}));
  const std::string keeper = std::to_string(keeper_pid_);
  EXPECT_EQ(testing::read_test_file(temp_ / "log"), "C.UTF-8 group=" + keeper + " session=" + keeper + "\n");
}

// Adopts the orphans of this process's descendants for the life of the object,
// so that a test can wait for a grandchild whose parent it killed.
class ScopedSubreaper {
 public:
  // Records whether the kernel took the flag; without it the orphaned grandchild goes to another
  // reaper and cannot be waited for here.
  ScopedSubreaper() { ok_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
  // Clears the flag so later tests do not inherit orphans.
  ~ScopedSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  ScopedSubreaper(const ScopedSubreaper&) = delete;
  ScopedSubreaper& operator=(const ScopedSubreaper&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

TEST_F(KeptChildTest, AWaitingParentKilledTakesItsChildAlongAndLeavesNoStatus) {
  ScopedSubreaper subreaper;
  if (!subreaper.ok()) GTEST_SKIP() << "this process cannot adopt orphans";
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  fs::File read_end(fds[0]);
  fs::File write_end(fds[1]);
  // The shell prints its own pid and exec keeps that pid for sleep, so the number read names the
  // child waited for below.
  Result<pid_t> keeper = start_detached_keeping_status({"sh", "-c", "echo $$; exec sleep 600"}, write_end, write_end,
                                                       {}, status_file());
  ASSERT_OK(keeper);
  write_end = fs::File();
  // The child's pid, once it runs.
  char text[32] = {};
  // Reading at most 31 bytes leaves the last byte zero, so text stays NUL-terminated for stoi.
  ASSERT_GT(::read(read_end.fd(), text, sizeof text - 1), 0);
  const pid_t child = static_cast<pid_t>(std::stoi(text));

  // SIGKILL gives the waiting parent no chance to write a status file.
  ASSERT_EQ(::kill(*keeper, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(*keeper, &status, 0), *keeper);
  // Orphaned, the child comes to this process, and the SIGTERM its parent's
  // death sent it ends it.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // A parent killed this way must leave no status file behind.
  EXPECT_FALSE(std::filesystem::exists(status_file()));
}

TEST(ExitStatusKeeperTest, AnyOtherFirstArgumentLeavesMainToItself) {
  // Builds a NULL-terminated argv as main receives it. The pointers stay valid because arguments
  // outlives the call.
  const auto run = [](std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return run_exit_status_keeper(static_cast<int>(arguments.size()), argv.data());
  };
  // nullopt means the arguments are not the keeper's, and main goes on as usual.
  EXPECT_EQ(run({"velmaris"}), std::nullopt);
  EXPECT_EQ(run({"velmaris", "--port", "8080"}), std::nullopt);
  // The keeper argument makes the function take over and return an exit code; both of these
  // argument lists give 2.
  EXPECT_EQ(run({"velmaris", std::string(kExitStatusKeeperArgument)}), 2);
  EXPECT_EQ(run({"velmaris", std::string(kExitStatusKeeperArgument), "x.status", "true"}), 2);
}

}  // namespace
}  // namespace velmaris::process
