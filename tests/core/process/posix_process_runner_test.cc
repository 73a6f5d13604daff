/*
 * Tests PosixProcessRunner::run, which runs argv as a child without a shell. It returns the
 * child's standard output and error as separate strings, with its exit code or terminating signal.
 * A failure to start gives an error text that names the program. The tests cover literal
 * arguments, per-child variables, more than a pipe full on both streams, an empty standard input,
 * descriptors kept from the child, ignored signals reset and failures to start.
 */
#include "core/process/posix_process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/posix_file_system.h"
#include "support/assert_ok.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace velmaris::process {
namespace {

class PosixProcessRunnerTest : public ::testing::Test {
 protected:
  Result<ProcessOutput> run(const std::vector<std::string>& argv) { return runner_.run(argv); }

  // instance() hands back one shared runner, held here by reference.
  PosixProcessRunner& runner_ = PosixProcessRunner::instance();
};

TEST_F(PosixProcessRunnerTest, PassesEachArgumentLiterallyWithoutAShell) {
  // printf repeats its format for each argument, so every argument, the empty last one included,
  // appears once followed by |, with $HOME and * unexpanded.
  auto output = run({"printf", "%s|", "two words", "$HOME", ";", "*", "'quoted'", ""});
  ASSERT_OK(output);
  EXPECT_EQ(output->standard_output, "two words|$HOME|;|*|'quoted'||");
  EXPECT_EQ(output->standard_error, "");
  EXPECT_TRUE(output->success());

  auto echoed = run({"echo", "hello"});
  ASSERT_OK(echoed);
  EXPECT_EQ(echoed->standard_output, "hello\n");
}

TEST_F(PosixProcessRunnerTest, GivesTheChildItsOwnVariablesAndLeavesTheApplicationsAlone) {
  testing::ScopedVariable locale("LC_ALL", "de_DE.UTF-8");
  // The override applies to this run only; the next run sees this process's LC_ALL again.
  auto output = runner_.run({"sh", "-c", "echo \"$LC_ALL\""}, {{"LC_ALL", "C.UTF-8"}});
  ASSERT_OK(output);
  EXPECT_EQ(output->standard_output, "C.UTF-8\n");
  auto unchanged = run({"sh", "-c", "echo \"$LC_ALL\""});
  ASSERT_OK(unchanged);
  EXPECT_EQ(unchanged->standard_output, "de_DE.UTF-8\n");

  // The runner's error puts the program name in front of the OS text.
  EXPECT_ERR(runner_.run({"true"}, {{"LC=ALL", "C"}}), "Failed to run true: Invalid argument (os error 22)");
}

TEST_F(PosixProcessRunnerTest, ReportsExitStatusOrTerminatingSignal) {
  const struct {
    const char* script;
    std::optional<int> exit_code;
    int signal;
  } cases[] = {
      {"exit 0", 0, 0},
      {"exit 1", 1, 0},
      {"exit 42", 42, 0},
      {"kill -TERM $$", std::nullopt, SIGTERM},
      {"kill -KILL $$", std::nullopt, SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto output = run({"sh", "-c", c.script});
    ASSERT_OK(output);
    EXPECT_EQ(output->exit_code, c.exit_code);
    EXPECT_EQ(output->signal, c.signal);
    // success() holds just for exit code 0; a signal leaves exit_code empty.
    EXPECT_EQ(output->success(), c.exit_code == 0);
  }
}

TEST_F(PosixProcessRunnerTest, CollectsBothStreamsSeparately) {
  auto output = run({"sh", "-c", "echo out; echo err >&2; echo more out; exit 3"});
  ASSERT_OK(output);
  EXPECT_EQ(output->standard_output, "out\nmore out\n");
  EXPECT_EQ(output->standard_error, "err\n");
  EXPECT_EQ(output->exit_code, 3);
}

// The child fills standard error before writing anything to standard output,
// then the reverse: reading one pipe to its end before the other would block
// both processes forever.
TEST_F(PosixProcessRunnerTest, DrainsMoreThanAPipeFullOnBothStreamsWithoutDeadlock) {
  // There are 4,500,000 bytes on standard error and 2,000,000 on standard output, far beyond a
  // pipe's buffer, so the runner must read both pipes as data arrives.
  auto output = run({"sh", "-c",
                     "head -c 3000000 /dev/zero | tr '\\0' e >&2;"
                     "head -c 2000000 /dev/zero | tr '\\0' o;"
                     "head -c 1500000 /dev/zero | tr '\\0' E >&2"});
  ASSERT_OK(output);
  EXPECT_EQ(output->standard_output, std::string(2000000, 'o'));
  EXPECT_EQ(output->standard_error, std::string(3000000, 'e') + std::string(1500000, 'E'));
}

TEST_F(PosixProcessRunnerTest, GivesTheChildAnEmptyStandardInput) {
  // cat ends at once only because its standard input is at end of file; an open terminal or pipe
  // would keep it waiting.
  auto output = run({"cat"});
  ASSERT_OK(output);
  EXPECT_EQ(output->standard_output, "");
  EXPECT_TRUE(output->success());
}

TEST_F(PosixProcessRunnerTest, PassesOnNoDescriptorOfTheApplication) {
  testing::TempFolder temp;
  testing::write_test_file(temp / "open.txt", "x");
  auto file = fs::PosixFileSystem::instance().open(temp / "open.txt", O_RDONLY);
  ASSERT_OK(file);
  // In the child's shell /proc/self names the child, so the probe asks whether the child holds a
  // descriptor with this file's number.
  const std::string probe = "/proc/self/fd/" + std::to_string(file->fd());
  auto output = run({"sh", "-c", "if [ -e " + probe + " ]; then echo leaked; else echo closed; fi"});
  ASSERT_OK(output);
  EXPECT_EQ(output->standard_output, "closed\n");
}

TEST_F(PosixProcessRunnerTest, ResetsSignalsTheApplicationIgnores) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored across exec, so unless the child resets it, the shell survives
  // kill -TERM and exits 7.
  ASSERT_EQ(::sigaction(SIGTERM, &ignore, &previous), 0);
  auto output = run({"sh", "-c", "kill -TERM $$; exit 7"});
  ::sigaction(SIGTERM, &previous, nullptr);
  // The ignore is undone before any assertion, so a failure here cannot leave SIGTERM ignored for
  // later tests.
  ASSERT_OK(output);
  EXPECT_EQ(output->signal, SIGTERM);
}

TEST_F(PosixProcessRunnerTest, FailsToStartWithTheProgramAndTheOsText) {
  testing::TempFolder temp;
  const std::string not_a_program = (temp / "notes.txt").string();
  testing::write_test_file(not_a_program, "just text");
  // Mode 0644 takes away execute permission, so exec fails with EACCES instead of running the
  // text.
  ASSERT_EQ(::chmod(not_a_program.c_str(), 0644), 0);
  const struct {
    std::vector<std::string> argv;
    std::string text;
  } cases[] = {
      {{"velmaris-no-such-program", "x"},
       "Failed to run velmaris-no-such-program: No such file or directory (os error 2)"},
      {{"/nonexistent/folder/tool"}, "Failed to run /nonexistent/folder/tool: No such file or directory (os error 2)"},
      {{not_a_program}, "Failed to run " + not_a_program + ": Permission denied (os error 13)"},
      {{"printf", std::string("a\0b", 3)}, "Failed to run printf: Invalid argument (os error 22)"},
      {{}, "Failed to run : Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The empty argv leaves the program name empty, so the text reads "Failed to run : …".
    EXPECT_ERR(run(c.argv), c.text);
  }
}

}  // namespace
}  // namespace velmaris::process
