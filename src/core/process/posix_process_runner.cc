#include "core/process/posix_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/fs/file.h"
#include "core/os_error.h"
#include "core/process/spawn_setup.h"

namespace velmaris::process {
namespace {

using fs::File;

// A started child. Reaps it on destruction if wait() was not reached (after
// killing it, since no one reads its output any more).
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status;
      (void)wait(status);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // waitpid, retried on EINTR. Returns 0 or the errno.
  int wait(int& status) {
    pid_t result;
    do {
      result = ::waitpid(pid_, &status, 0);
    } while (result < 0 && errno == EINTR);
    pid_ = -1;
    return result < 0 ? errno : 0;
  }

 private:
  pid_t pid_;
};

int make_pipe(File& read_end, File& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  read_end = File(fds[0]);
  write_end = File(fds[1]);
  return 0;
}

// Reads both pipes until both reach end of file. Returns 0 or the errno.
int drain(File& output_pipe, File& error_pipe, std::string& output, std::string& error) {
  std::array<pollfd, 2> polled = {pollfd{output_pipe.fd(), POLLIN, 0}, pollfd{error_pipe.fd(), POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&output, &error};
  int open_count = 2;
  char buffer[64 * 1024];
  while (open_count > 0) {
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t count = ::read(polled[i].fd, buffer, sizeof buffer);
      if (count < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return errno;
      }
      if (count == 0) {
        polled[i].fd = -1;  // poll skips negative descriptors
        --open_count;
        continue;
      }
      sinks[i]->append(buffer, static_cast<std::size_t>(count));
    }
  }
  return 0;
}

}  // namespace

PosixProcessRunner& PosixProcessRunner::instance() {
  static PosixProcessRunner runner;
  return runner;
}

Result<ProcessOutput> PosixProcessRunner::run(const std::vector<std::string>& argv,
                                              const EnvironmentOverrides& environment) {
  const std::string program = argv.empty() ? std::string() : argv.front();
  auto failure = [&program](int error_number) {
    return Err("Failed to run {}: {}", program, os_error_text(error_number));
  };
  if (argv.empty()) return failure(EINVAL);
  if (has_nul_byte(argv) || has_bad_variable(environment)) return failure(EINVAL);

  File output_read, output_write, error_read, error_write;
  if (const int error = make_pipe(output_read, output_write)) return failure(error);
  if (const int error = make_pipe(error_read, error_write)) return failure(error);

  SpawnFileActions actions;
  if (!actions.ok()) return failure(ENOMEM);
  // The pipe ends themselves close on exec; the copies on 1 and 2 stay.
  if (const int error = redirect_standard_streams(actions, output_write.fd(), error_write.fd())) {
    return failure(error);
  }

  SpawnAttributes attributes;
  if (!attributes.ok()) return failure(ENOMEM);
  if (const int error = set_clean_start(attributes)) return failure(error);

  std::vector<char*> arguments = spawn_arguments(argv);
  const std::vector<std::string> variables = child_environment(environment);
  std::vector<char*> variable_pointers = spawn_arguments(variables);

  pid_t pid;
  if (const int error = ::posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(), arguments.data(),
                                       variable_pointers.data())) {
    return failure(error);
  }
  Child child(pid);
  // Only the child holds the write ends now, so end of file means it closed
  // them (usually by exiting).
  output_write.reset();
  error_write.reset();

  ProcessOutput result;
  if (const int error = drain(output_read, error_read, result.standard_output, result.standard_error)) {
    return failure(error);
  }
  int status = 0;
  if (const int error = child.wait(status)) return failure(error);
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace velmaris::process
