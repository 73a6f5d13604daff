/*
 * Serves tests as a ProcessRunner that starts nothing. queue() appends answers to a deque, and
 * each run() logs its argv and environment overrides, then pops the oldest answer. One mutex
 * guards the queue and both logs, so calls() and environments() return copies whose entries line
 * up index for index.
 */
#include "core/process/recording_process_runner.h"

#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmaris::process {

ProcessOutput exited_with(int exit_code, std::string standard_output, std::string standard_error) {
  ProcessOutput output;
  output.exit_code = exit_code;
  output.standard_output = std::move(standard_output);
  output.standard_error = std::move(standard_error);
  return output;
}

void RecordingProcessRunner::queue(Result<ProcessOutput> result) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(result));
}

Result<ProcessOutput> RecordingProcessRunner::run(const std::vector<std::string>& argv,
                                                  const EnvironmentOverrides& environment) {
  std::lock_guard lock(mutex_);
  calls_.push_back(argv);
  environments_.push_back(environment);
  if (answers_.empty()) {
    // The call is already logged before this error, so calls() shows the unexpected run as well.
    return Err("RecordingProcessRunner: nothing queued for {}", fmt::join(argv, " "));
  }
  Result<ProcessOutput> answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::vector<std::vector<std::string>> RecordingProcessRunner::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<EnvironmentOverrides> RecordingProcessRunner::environments() const {
  std::lock_guard lock(mutex_);
  return environments_;
}

}  // namespace velmaris::process
