#pragma once

// A ProcessRunner for tests: records every argument vector and answers with
// the results queued beforehand, in order. Nothing is started. Thread-safe.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/process/process_runner.h"

namespace velmaris::process {

// A ProcessOutput of a process that exited with `exit_code`.
ProcessOutput exited_with(int exit_code, std::string standard_output = {},
                          std::string standard_error = {});

class RecordingProcessRunner final : public ProcessRunner {
 public:
  // The answer to the next run() not yet answered.
  void queue(Result<ProcessOutput> result);

  // Records argv and the environment's variables and returns the oldest
  // queued answer. With nothing queued it fails with "RecordingProcessRunner:
  // nothing queued for {argv joined by spaces}", so an unexpected run shows in
  // the test's failure.
  using ProcessRunner::run;
  Result<ProcessOutput> run(const std::vector<std::string>& argv, const EnvironmentOverrides& environment) override;

  // Every argv passed to run(), in call order.
  std::vector<std::vector<std::string>> calls() const;
  // The variables each call set, in call order.
  std::vector<EnvironmentOverrides> environments() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Result<ProcessOutput>> answers_;
  std::vector<std::vector<std::string>> calls_;
  std::vector<EnvironmentOverrides> environments_;
};

}  // namespace velmaris::process
