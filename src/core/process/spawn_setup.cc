/*
 * Fills in the posix_spawn attributes and file actions that PosixProcessRunner passes to
 * posix_spawnp, and checks and converts argument vectors. Each setup function returns the first
 * nonzero error code from its posix_spawn calls, so a caller stops at the first failure.
 */
#include "core/process/spawn_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace velmaris::process {

int set_clean_start(SpawnAttributes& attributes, short extra_flags) {
  sigset_t all_signals, no_signals;
  sigfillset(&all_signals);
  sigemptyset(&no_signals);
  // The default set covers every signal, so any signal ignored by the application is reset in the
  // child. This takes effect only with POSIX_SPAWN_SETSIGDEF set below.
  if (const int error = ::posix_spawnattr_setsigdefault(attributes.get(), &all_signals)) return error;
  if (const int error = ::posix_spawnattr_setsigmask(attributes.get(), &no_signals)) return error;
  return ::posix_spawnattr_setflags(attributes.get(),
                                    static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags));
}

int redirect_standard_streams(SpawnFileActions& actions, int output_fd, int error_fd) {
  if (const int error = ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0)) {
    return error;
  }
  if (const int error = ::posix_spawn_file_actions_adddup2(actions.get(), output_fd, STDOUT_FILENO)) return error;
  return ::posix_spawn_file_actions_adddup2(actions.get(), error_fd, STDERR_FILENO);
}

bool has_nul_byte(const std::vector<std::string>& argv) {
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) return true;
  }
  return false;
}

std::vector<char*> spawn_arguments(const std::vector<std::string>& argv) {
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  // posix_spawn takes char* const[], hence the const_cast on c_str().
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  return arguments;
}

}  // namespace velmaris::process
