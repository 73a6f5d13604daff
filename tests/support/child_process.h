#pragma once

// Work run in a child process (fork) for tests that must not touch the test
// process itself: a process that kills itself half-way (killed_child.h), or
// one that enters namespaces of its own to mount file systems nothing else
// sees. The child writes what it has to say to a pipe; the parent reads all
// of it and reaps the child.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace velmaris::testing {

struct ChildOutcome {
  int status = -1;     // as waitpid tells it (WIFEXITED, WIFSIGNALED, ...); -1: no child
  std::string output;  // everything the child wrote to its pipe
};

// Runs `work` in a child process, giving it the pipe's writing end; the
// child then exits with the status `work` returns, never returning into the
// test.
inline ChildOutcome run_in_child(const std::function<int(int out)>& work) {
  ChildOutcome outcome;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return outcome;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return outcome;
  }
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::_exit(work(pipe_fds[1]));
  }
  ::close(pipe_fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    outcome.output.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe_fds[0]);
  while (::waitpid(pid, &outcome.status, 0) < 0) {
    if (errno != EINTR) {
      outcome.status = -1;
      break;
    }
  }
  return outcome;
}

// Writes all of `text` to `fd` (a child's pipe); stops at an error.
inline void write_all_to(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

}  // namespace velmaris::testing
