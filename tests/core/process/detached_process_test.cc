/*
 * Tests start_detached and its helpers. start_detached starts a program in a new session, sending
 * its standard output and error to two given descriptors of one log file. The helpers are
 * program_on_path, process_answers, state_in_proc_stat with is_ended_state, and
 * process_command_line with split_command_line. The child is reaped with waitpid, or seen unreaped
 * through waitid with WNOWAIT. Tests then read what it wrote, into the log or a pipe, and look at
 * /proc for its group, session, descriptors and arguments.
 */
#include "core/process/detached_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/file.h"
#include "support/assert_ok.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace velmaris::process {
namespace {

// Waits for a child the test started and returns its exit status.
int reap(pid_t pid) {
  // Any end other than a normal exit gives -1, which no exit status (0 to 255) can equal.
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DetachedProcessTest : public ::testing::Test {
 protected:
  // The log as the sync opens it: one open file, two descriptors.
  void open_log() {
    // dup'd descriptors share one file offset, so the two streams interleave in write order
    // instead of overwriting each other.
    log_ = fs::File(::open((temp_ / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(log_.is_open());
    second_ = fs::File(::fcntl(log_.fd(), F_DUPFD_CLOEXEC, 0));
    ASSERT_TRUE(second_.is_open());
  }

  std::string log_text() const { return testing::read_test_file(temp_ / "log"); }

  testing::TempFolder temp_;
  fs::File log_;
  fs::File second_;
};

TEST_F(DetachedProcessTest, ChildWritesBothStreamsIntoOneFileInItsOwnSessionHoldingNothingElse) {
  open_log();
  // A descriptor opened without close-on-exec (as a library might): the
  // child must not get it all the same.
  fs::File inherited(::open((temp_ / "log").c_str(), O_RDONLY));
  ASSERT_TRUE(inherited.is_open());
  // The script prints "leaked" only if the unflagged descriptor shows in /proc, and "input" only
  // if a line could be read from standard input. Last it prints fields 5 and 6 of its stat (group
  // and session) and its own pid.
  const std::string script =
      "echo out; echo err >&2; echo out again;"
      "[ -e /proc/$$/fd/" +
      std::to_string(inherited.fd()) +
      " ] && echo leaked;"
      "read line && echo input;"
      "set -- $(cut -d' ' -f5,6 /proc/$$/stat); echo \"group=$1 session=$2 self=$$\"";
  Result<pid_t> pid = start_detached({"sh", "-c", script}, log_, second_);
  ASSERT_OK(pid);
  EXPECT_EQ(reap(*pid), 0);

  const std::string self = std::to_string(*pid);
  // Group and session both equal the child's pid, so it leads a new session. The absence of
  // "leaked" and "input" shows the stray descriptor was closed and standard input gave nothing.
  EXPECT_EQ(log_text(), "out\nerr\nout again\ngroup=" + self + " session=" + self + " self=" + self + "\n");
}

TEST_F(DetachedProcessTest, FailsWithTheOsTextAlone) {
  open_log();
  const struct {
    std::vector<std::string> argv;
    std::string text;
  } cases[] = {
      {{"velmaris-no-such-program"}, "No such file or directory (os error 2)"},
      {{"sh", std::string("-c\0x", 4)}, "Invalid argument (os error 22)"},
      {{}, "Invalid argument (os error 22)"},
  };
  // A missing program, a NUL inside an argument and an empty argv each fail with the bare OS text,
  // and none of them writes to the log.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_ERR(start_detached(c.argv, log_, second_), c.text);
  }
  EXPECT_EQ(log_text(), "");
}

TEST_F(DetachedProcessTest, FindsProgramsOnTheSearchPathAsExecvpDoes) {
  testing::write_test_file(temp_ / "bin" / "tool", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((temp_ / "bin" / "tool").c_str(), 0755), 0);
  testing::write_test_file(temp_ / "text" / "tool", "not a program");
  ASSERT_EQ(::chmod((temp_ / "text" / "tool").c_str(), 0644), 0);
  std::filesystem::create_directories(temp_ / "folder" / "tool");
  const std::string bin = (temp_ / "bin").string();
  const std::string text = (temp_ / "text").string();
  const std::string folder = (temp_ / "folder").string();

  const struct {
    std::string name;
    std::string search_path;
    bool found;
  } cases[] = {
      {"tool", bin, true},
      {"tool", text + ":" + folder + ":" + bin, true},
      {"tool", text + ":" + folder, false},
      {"tool", "", false},
      {"", bin, false},
      {(temp_ / "bin" / "tool").string(), "", true},
      {(temp_ / "text" / "tool").string(), bin, false},
  };
  // Only an executable regular file counts: the mode-0644 text file and the folder named tool are
  // passed over. An empty search path finds nothing, and a name holding a slash is checked as a
  // path with the search path ignored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " in " + c.search_path);
    EXPECT_EQ(program_on_path(c.name, c.search_path), c.found);
  }
}

TEST_F(DetachedProcessTest, OnlyAProcessThatCanBeSignalledAnswers) {
  std::ifstream pid_max_file("/proc/sys/kernel/pid_max");
  std::uint64_t pid_max = 0;
  ASSERT_TRUE(pid_max_file >> pid_max);

  EXPECT_TRUE(process_answers(static_cast<std::uint32_t>(::getpid())));
  // Never kill(0, …) (our own group) or a negative pid (kill(-1, …): every process).
  EXPECT_FALSE(process_answers(0));
  // A pid above pid_max can belong to no process.
  EXPECT_FALSE(process_answers(static_cast<std::uint32_t>(pid_max) + 1));
  // UINT32_MAX would be -1 as a 32-bit pid_t, the every-process case above.
  EXPECT_FALSE(process_answers(UINT32_MAX));

  // An ended child that no one has reaped yet (a zombie) answers kill -0,
  // but has ended all the same.
  open_log();
  Result<pid_t> pid = start_detached({"true"}, log_, second_);
  ASSERT_OK(pid);
  siginfo_t info{};
  // WNOWAIT waits for the exit but leaves the child unreaped, so it stays a zombie for the checks
  // that follow.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(*pid), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(::kill(*pid, 0), 0);
  EXPECT_FALSE(process_answers(static_cast<std::uint32_t>(*pid)));
  EXPECT_EQ(reap(*pid), 0);
  EXPECT_FALSE(process_answers(static_cast<std::uint32_t>(*pid)));
}

TEST(ProcessStateTest, ReadsTheStateAfterTheCommandNameOfProcStat) {
  const struct {
    std::string_view stat;
    std::optional<char> state;
  } cases[] = {
      {"4242 (rsync) S 1 4242 4242 0 -1 4194560 1 0", 'S'},
      {"4242 (rsync) Z 1 4242 4242 0 -1", 'Z'},
      {"4242 (rsync) R 1", 'R'},
      // The command name is whatever the program named itself.
      {"4242 (a) Z (b) S 1 4242", 'S'},
      {"4242 (two words)) X 1", 'X'},
      {"", std::nullopt},
      {"4242 (rsync)", std::nullopt},
      {"4242 (rsync)  S", std::nullopt},
      {"4242 rsync S 1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stat);
    // The state is the character after the last ')' and exactly one space. In "4242 (a) Z (b) S 1
    // 4242" the last ')' follows b, so the state is S, not Z. A missing ')', a missing state or a
    // second space gives none.
    EXPECT_EQ(state_in_proc_stat(c.stat), c.state);
  }
  // Only Z (zombie) and X (dead) count as ended; the running, sleeping, stopped, idle and parked
  // letters do not.
  for (const char state : std::string_view("RSDTtIWP")) EXPECT_FALSE(is_ended_state(state)) << state;
  EXPECT_TRUE(is_ended_state('Z'));
  EXPECT_TRUE(is_ended_state('X'));
}

TEST_F(DetachedProcessTest, ReadsTheArgumentsAProcessWasStartedWith) {
  // Read once it has said so: a process just spawned may still be inside
  // exec, without arguments yet.
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  fs::File read_end(fds[0]);
  fs::File write_end(fds[1]);
  // The empty last argument must be read back, not dropped.
  const std::vector<std::string> argv = {"sh", "-c", "echo ready; sleep infinity", ""};
  Result<pid_t> pid = start_detached(argv, write_end, write_end);
  ASSERT_OK(pid);
  // With this process's copy closed, a child that dies early gives end of file instead of a read
  // that waits forever.
  write_end = fs::File();
  char ready[6] = {};
  // "ready\n" is six bytes, so a full read means the shell is running past exec.
  ASSERT_EQ(::read(read_end.fd(), ready, sizeof ready), 6);
  EXPECT_EQ(process_command_line(static_cast<std::uint32_t>(*pid)), argv);
  // The negative pid signals the whole group the child leads, sh and its sleep together.
  ASSERT_EQ(::kill(-*pid, SIGKILL), 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(*pid), &info, WEXITED | WNOWAIT), 0);
  // A zombie keeps no arguments; a reaped process has none to read.
  EXPECT_EQ(process_command_line(static_cast<std::uint32_t>(*pid)), std::vector<std::string>{});
  reap(*pid);
  EXPECT_EQ(process_command_line(static_cast<std::uint32_t>(*pid)), std::vector<std::string>{});
  // Pid 0 names no process and gives no arguments.
  EXPECT_EQ(process_command_line(0), std::vector<std::string>{});

  const struct {
    std::string_view text;
    std::vector<std::string> arguments;
  } cases[] = {
      {std::string_view("rsync\0-avh\0", 11), {"rsync", "-avh"}},
      // An empty argument keeps its place.
      {std::string_view("a\0\0b\0", 5), {"a", "", "b"}},
      // A process that rewrote its arguments may leave off the last NUL.
      {"rsync -avh", {"rsync -avh"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(split_command_line(c.text), c.arguments);
  }
}

TEST_F(DetachedProcessTest, TheChildGetsItsOwnVariablesOnTopOfTheApplicationsEnvironment) {
  open_log();
  testing::ScopedVariable kept("VELMARIS_TEST_KEPT", "kept");
  testing::ScopedVariable locale("LC_ALL", "de_DE.UTF-8");
  // The override replaces the LC_ALL set here and adds a value holding a space and an =, while
  // VELMARIS_TEST_KEPT passes through unchanged.
  Result<pid_t> pid = start_detached({"sh", "-c", "echo \"$LC_ALL|$VELMARIS_TEST_KEPT|$VELMARIS_TEST_ADDED\""}, log_,
                                     second_, {{"LC_ALL", "C.UTF-8"}, {"VELMARIS_TEST_ADDED", "a b=c"}});
  ASSERT_OK(pid);
  EXPECT_EQ(reap(*pid), 0);
  EXPECT_EQ(log_text(), "C.UTF-8|kept|a b=c\n");
  // The override reached only the child; this process keeps its own LC_ALL.
  EXPECT_STREQ(std::getenv("LC_ALL"), "de_DE.UTF-8");

  // A name holding = or an empty name stops the start before anything runs, with the
  // invalid-argument text.
  EXPECT_ERR(start_detached({"true"}, log_, second_, {{"LC=ALL", "C"}}), "Invalid argument (os error 22)");
  EXPECT_ERR(start_detached({"true"}, log_, second_, {{"", "C"}}), "Invalid argument (os error 22)");
}

}  // namespace
}  // namespace velmaris::process
