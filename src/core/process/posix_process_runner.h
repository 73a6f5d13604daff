#pragma once

// The real ProcessRunner: posix_spawnp with an argument vector.

#include "core/process/process_runner.h"

namespace velmaris::process {

// The child starts with default signal dispositions and an empty signal mask
// (whatever the application blocks or ignores, such as SIGPIPE, is not passed
// on), the application's environment with the call's variables set, and no descriptor of the application
// but its three standard streams (every descriptor we open is O_CLOEXEC).
// Both output pipes are drained together (poll), so a child that fills one
// while we read the other cannot block forever.
class PosixProcessRunner final : public ProcessRunner {
 public:
  // The process-wide instance (the class holds no state).
  static PosixProcessRunner& instance();

  using ProcessRunner::run;
  Result<ProcessOutput> run(const std::vector<std::string>& argv, const EnvironmentOverrides& environment) override;
};

}  // namespace velmaris::process
