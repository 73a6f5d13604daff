#pragma once

// A process killed in the middle of its work, for the tests of what such a
// kill leaves behind: the work runs in a child process, which kills itself
// with SIGKILL at the point the test chooses (typically from a
// FaultInjectingFileSystem::before action), so nothing of the work's own
// clean-up runs and the kernel drops its locks, as after a real kill.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/child_process.h"

namespace velmaris::testing {

// Kills the calling process at once; for the child's work.
[[noreturn]] inline void kill_now() {
  ::raise(SIGKILL);
  ::_exit(1);  // never reached
}

// Runs `work` in a child process and returns whether the child ended by
// SIGKILL. A child whose work comes back (the kill point was never reached)
// exits with status 0.
inline bool killed_in_child(const std::function<void()>& work) {
  const ChildOutcome outcome = run_in_child([&](int) {
    work();
    return 0;
  });
  return outcome.status != -1 && WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGKILL;
}

}  // namespace velmaris::testing
