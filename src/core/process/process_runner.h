#pragma once

// Running a child process to completion and collecting its output, behind an
// interface so that tests can use RecordingProcessRunner.

#include <optional>
#include <string>
#include <vector>

#include "core/process/child_environment.h"
#include "core/result.h"

namespace velmaris::process {

struct ProcessOutput {
  // The exit status, or nullopt when a signal ended the process.
  std::optional<int> exit_code;
  // The signal that ended the process, 0 when it exited.
  int signal = 0;
  std::string standard_output;
  std::string standard_error;

  // Exited with status 0.
  bool success() const { return exit_code == 0; }
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Runs argv[0] (looked up in PATH when it has no slash) with exactly these
  // arguments, never through a shell, and waits for it to end. Its standard
  // input reads /dev/null; its standard output and error are collected whole.
  // It starts with the application's environment, `environment` set on top
  // for it alone (child_environment). The child is always reaped. A program
  // that ran is a success whatever its exit status; the caller looks at
  // ProcessOutput.
  //
  // Fails with "Failed to run {argv[0]}: {os error text}" when the process
  // cannot be started, for example "Failed to run rsync: No such file or
  // directory (os error 2)"; an empty argv, an argument holding a NUL byte or
  // a variable that cannot be passed on (has_bad_variable) fails with
  // "Invalid argument (os error 22)" as the text's reason. Thread-safe.
  virtual Result<ProcessOutput> run(const std::vector<std::string>& argv, const EnvironmentOverrides& environment) = 0;

  // The same with the application's environment unchanged.
  Result<ProcessOutput> run(const std::vector<std::string>& argv) { return run(argv, {}); }
};

}  // namespace velmaris::process
