#pragma once

// The task runtime that runs the commands: a fixed pool of workers (one per
// CPU the process may use) for the commands that run directly, and a blocking
// pool that starts threads on demand, up to a limit, and retires threads that
// stay idle.
//
// Thread safety: every member may be called from any thread. A task never
// waits behind blocking work: the two pools share no thread and no queue.
// Exceptions thrown by a task are caught at the thread boundary and written
// to standard error (callers that must answer a call catch them first).
//
// The destructor stops taking work, lets queued and running work finish, and
// joins every thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmaris::ipc {

struct RuntimeOptions {
  std::size_t worker_threads = 0;  // 0: one per CPU the process may use
  std::size_t max_blocking_threads = 512;
  std::chrono::milliseconds blocking_idle_timeout{10'000};
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread.
  void spawn(std::function<void()> task);

  // Runs `job` on a thread of the blocking pool; starts a new thread when none
  // is idle and the pool is below its limit, else the job waits for a thread.
  void spawn_blocking(std::function<void()> job);

  // Threads of the blocking pool alive now (busy or idle).
  std::size_t blocking_thread_count() const;

  // The runtime of the process, made on first use with the default options.
  // Never destroyed: the process ends with its threads still running
  // (commands::end_process), so it owns the commands' threads to the end.
  static Runtime& shared();

 private:
  void worker_loop();
  void blocking_loop();
  static void run_guarded(const std::function<void()>& work);

  RuntimeOptions options_;

  std::mutex worker_mutex_;
  std::condition_variable worker_wakeup_;
  std::deque<std::function<void()>> worker_queue_;
  std::vector<std::thread> workers_;

  mutable std::mutex blocking_mutex_;
  std::condition_variable blocking_wakeup_;
  std::condition_variable blocking_drained_;
  std::deque<std::function<void()>> blocking_queue_;
  std::size_t blocking_threads_ = 0;
  std::size_t blocking_idle_ = 0;

  bool stopping_ = false;  // guarded by both mutexes
};

}  // namespace velmaris::ipc
