#include "sync/rsync_children.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "core/process/detached_process.h"

namespace velmaris::sync {

struct RsyncChildren::State {
  mutable std::mutex mutex;
  mutable std::condition_variable ended;
  std::map<std::string, RsyncExit> exits;
  std::set<std::string> adopted;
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
  {
    std::lock_guard lock(state_->mutex);
    state_->adopted.insert(operation_id);
  }
  std::thread([state = state_, operation_id, pid] {
    const RsyncExit exit = wait_without_reaping(pid);
    {
      std::lock_guard lock(state->mutex);
      state->exits.insert_or_assign(operation_id, exit);
      // Reaped under the lock: runs() holds it across its liveness test, so
      // it finds the end recorded, a process that runs, or (between the end
      // and this lock) a zombie of ours whose end it waits for.
      reap(pid);
    }
    state->ended.notify_all();
  }).detach();
}

bool RsyncChildren::started(const std::string& operation_id) const {
  std::lock_guard lock(state_->mutex);
  return state_->adopted.contains(operation_id);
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

bool RsyncChildren::runs(const std::string& operation_id, std::uint32_t pid) const {
  std::unique_lock lock(state_->mutex);
  if (state_->exits.contains(operation_id)) return false;
  if (process::process_answers(pid)) return true;
  // Our child has ended and its waiter is about to record how.
  if (state_->adopted.contains(operation_id)) {
    state_->ended.wait(lock, [&] { return state_->exits.contains(operation_id); });
  }
  return false;
}

RsyncExit RsyncChildren::stop(const std::string& operation_id, pid_t pid) {
  // The child leads its own process group (it was started in a new session).
  if (pid > 1) ::kill(-pid, SIGTERM);
  return wait_for_exit(operation_id);
}

}  // namespace velmaris::sync
