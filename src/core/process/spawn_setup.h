#pragma once

// The pieces every posix_spawn of ours is built from: owners of the spawn
// file actions and attributes, the clean signal state a child starts with,
// and the NUL-terminated argument vector.

#include <spawn.h>

#include <string>
#include <vector>

namespace velmaris::process {

class SpawnFileActions {
 public:
  SpawnFileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnFileActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_;
};

// Gives the child default signal dispositions and an empty signal mask
// (whatever the application blocks or ignores, such as SIGPIPE, is not passed
// on), plus `extra_flags` (POSIX_SPAWN_SETSID, ...). Returns 0 or the errno.
int set_clean_start(SpawnAttributes& attributes, short extra_flags = 0);

// Standard input from /dev/null, standard output and error onto `output_fd`
// and `error_fd` (dup2 clears close-on-exec on the copies). Returns 0 or the
// errno.
int redirect_standard_streams(SpawnFileActions& actions, int output_fd, int error_fd);

// Whether some argument holds a NUL byte (it would reach the child cut short).
bool has_nul_byte(const std::vector<std::string>& argv);

// argv (or environment entries) as the NULL-terminated array posix_spawn
// takes; the pointers point into `argv`, which must outlive the result.
std::vector<char*> spawn_arguments(const std::vector<std::string>& argv);

}  // namespace velmaris::process
