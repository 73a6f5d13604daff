#include "sync/rsync_children.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "core/process/detached_process.h"

namespace velmaris::sync {

struct RsyncChildren::State {
  mutable std::mutex mutex;
  mutable std::condition_variable ended;
  std::map<std::string, RsyncExit> exits;
};

namespace {

// Waits for `pid` to end without reaping it, so that its pid stays taken
// (a zombie) until the end is recorded.
RsyncExit wait_without_reaping(pid_t pid) {
  siginfo_t info{};
  int result;
  do {
    result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  } while (result != 0 && errno == EINTR);
  RsyncExit exit;
  if (result != 0) {
    exit.known = false;
  } else if (info.si_code == CLD_EXITED) {
    exit.exit_code = info.si_status;
  } else {
    exit.signal = info.si_status;  // CLD_KILLED or CLD_DUMPED
  }
  return exit;
}

void reap(pid_t pid) {
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

RsyncChildren::RsyncChildren() : state_(std::make_shared<State>()) {}

RsyncChildren& RsyncChildren::instance() {
  static RsyncChildren children;
  return children;
}

void RsyncChildren::adopt(const std::string& operation_id, pid_t pid) {
  std::thread([state = state_, operation_id, pid] {
    const RsyncExit exit = wait_without_reaping(pid);
    {
      std::lock_guard lock(state->mutex);
      state->exits.insert_or_assign(operation_id, exit);
      // Reaped under the lock: fate() holds it across its kill(pid, 0), so it
      // either finds the end recorded or a process (or zombie) that answers.
      reap(pid);
    }
    state->ended.notify_all();
  }).detach();
}

std::optional<RsyncExit> RsyncChildren::exit_of(const std::string& operation_id) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->exits.find(operation_id);
  if (found == state_->exits.end()) return std::nullopt;
  return found->second;
}

RsyncExit RsyncChildren::wait_for_exit(const std::string& operation_id) const {
  std::unique_lock lock(state_->mutex);
  state_->ended.wait(lock, [&] { return state_->exits.contains(operation_id); });
  return state_->exits.at(operation_id);
}

RsyncFate RsyncChildren::fate(const std::string& operation_id, std::uint32_t pid) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->exits.find(operation_id);
  if (found != state_->exits.end()) {
    if (!found->second.known) return RsyncFate::kGone;
    return found->second.succeeded() ? RsyncFate::kSucceeded : RsyncFate::kFailed;
  }
  return process::process_answers(pid) ? RsyncFate::kRunning : RsyncFate::kGone;
}

RsyncExit RsyncChildren::stop(const std::string& operation_id, pid_t pid) {
  // The child leads its own process group (it was started in a new session).
  if (pid > 1) ::kill(-pid, SIGTERM);
  return wait_for_exit(operation_id);
}

}  // namespace velmaris::sync
