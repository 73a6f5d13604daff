/*
 * Works in two roles: the application builds a keeper command line (/proc/self/exe, the keeper
 * argument, the status file, "--", the child's argv) and spawns it detached; the keeper, entered
 * through run_exit_status_keeper, forks and execs the child, waits for it and writes its end
 * through AtomicFileWriter. format_child_end and parse_child_end define the one-line text that
 * read_child_end reads back.
 */
#include "core/process/exit_status_keeper.h"

#include <fmt/format.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "core/atomic_file_writer.h"
#include "core/fs/posix_file_system.h"
#include "core/os_error.h"
#include "core/process/detached_process.h"

namespace velmaris::process {
namespace {

// The running executable, whatever became of its file since it started.
constexpr std::string_view kOwnExecutable = "/proc/self/exe";

constexpr std::string_view kExitWord = "exit ";
constexpr std::string_view kSignalWord = "signal ";
constexpr int kCouldNotStart = 127;
constexpr int kBadArguments = 2;

std::optional<int> read_number(std::string_view text, int low, int high) {
  // At most three digits, so from_chars cannot overflow int and its result needs no check; a sign
  // or blank is refused, while leading zeros such as "007" read as 7.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Waits for `pid`, retrying on EINTR; nullopt when waitpid fails otherwise.
std::optional<ChildEnd> wait_for(pid_t pid) {
  int status = 0;
  pid_t result;
  do {
    // A signal handled during the wait gives EINTR, and the wait starts again.
    result = ::waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return std::nullopt;
  // Without WUNTRACED, waitpid reports only an ended child, so any status that is not an exit is a
  // signal.
  if (WIFEXITED(status)) return ChildEnd{WEXITSTATUS(status), 0};
  return ChildEnd{std::nullopt, WTERMSIG(status)};
}

Status write_child_end(const std::filesystem::path& status_file, const ChildEnd& end) {
  Result<AtomicFileWriter> out = AtomicFileWriter::create(fs::PosixFileSystem::instance(), status_file);
  if (!out) return Err(std::move(out.error()));
  if (Status written = out->append(format_child_end(end)); !written) return written;
  return out->commit();
}

}  // namespace

std::string format_child_end(const ChildEnd& end) {
  return end.exit_code ? fmt::format("{}{}\n", kExitWord, *end.exit_code)
                       : fmt::format("{}{}\n", kSignalWord, end.signal);
}

std::optional<ChildEnd> parse_child_end(std::string_view text) {
  if (!text.ends_with('\n')) return std::nullopt;
  text.remove_suffix(1);
  if (text.starts_with(kExitWord)) {
    const std::optional<int> code = read_number(text.substr(kExitWord.size()), 0, 255);
    if (code) return ChildEnd{*code, 0};
  } else if (text.starts_with(kSignalWord)) {
    const std::optional<int> signal = read_number(text.substr(kSignalWord.size()), 1, 64);
    if (signal) return ChildEnd{std::nullopt, *signal};
  }
  return std::nullopt;
}

std::optional<ChildEnd> read_child_end(fs::FileSystem& file_system, const std::filesystem::path& status_file) {
  fs::FsResult<std::string> text = file_system.read_file(status_file);
  if (!text) return std::nullopt;
  return parse_child_end(*text);
}

Result<pid_t> start_detached_keeping_status(const std::vector<std::string>& argv, const fs::File& output,
                                            const fs::File& error, const EnvironmentOverrides& environment,
                                            const std::filesystem::path& status_file) {
  // Checked here because the keeper line always has four entries, so start_detached would not see
  // an empty command.
  if (argv.empty()) return Err(os_error_text(EINVAL));
  std::vector<std::string> keeper = {std::string(kOwnExecutable), std::string(kExitStatusKeeperArgument),
                                     status_file.string(), "--"};
  keeper.insert(keeper.end(), argv.begin(), argv.end());
  return start_detached(keeper, output, error, environment);
}

std::optional<int> run_exit_status_keeper(int argc, char** argv) {
  if (argc < 2 || argv[1] != kExitStatusKeeperArgument) return std::nullopt;
  // Five is the least argc with a command: program, keeper argument, status file, "--" and the
  // command's name; command then ends at argv's null terminator, as execvp needs.
  if (argc < 5 || std::string_view(argv[3]) != "--") {
    std::fputs("usage: PROGRAM --velmaris-keep-exit-status STATUS_FILE -- COMMAND [ARGUMENT...]\n", stderr);
    return kBadArguments;
  }
  const std::filesystem::path status_file = argv[2];
  char** const command = argv + 4;

  // Taken before fork so the child can compare getppid with it once its death signal is set.
  const pid_t keeper = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    fmt::print(stderr, "Failed to start {}: {}\n", command[0], os_error_text(errno));
    return kCouldNotStart;
  }
  if (child == 0) {
    // Ended with the keeper: the keeper is single-threaded, so its one thread
    // ends only when it does. Should it already be gone, so is the child.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != keeper) ::_exit(kCouldNotStart);
    ::execvp(command[0], command);
    fmt::print(stderr, "Failed to start {}: {}\n", command[0], os_error_text(errno));
    // The child leaves by _exit, which does not flush stdio, so the message is flushed first.
    std::fflush(stderr);
    ::_exit(kCouldNotStart);
  }

  const std::optional<ChildEnd> end = wait_for(child);
  // A failed wait leaves no end to record, so no status file is written.
  if (!end) return kCouldNotStart;
  // A failed write is reported but leaves the exit status to follow the child.
  if (Status written = write_child_end(status_file, *end); !written) {
    fmt::print(stderr, "Failed to write {}: {}\n", status_file.string(), written.error());
  }
  // A child ended by signal 9 gives 137.
  return end->exit_code ? *end->exit_code : 128 + end->signal;
}

}  // namespace velmaris::process
