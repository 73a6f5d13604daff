/*
 * Runs the two pools: workers started here take tasks from a FIFO queue under worker_mutex_, while
 * spawn_blocking starts detached threads on demand that share a second queue and retire after an
 * idle timeout. Both loops run jobs through run_guarded with their lock released. The destructor
 * sets stopping_, wakes every thread, joins the workers and waits for the blocking count to reach
 * zero.
 */
#include "ipc/runtime.h"

#include <exception>

#include <fmt/format.h>

#include "core/usable_cpus.h"

namespace velmaris::ipc {

Runtime::Runtime(RuntimeOptions options) : options_(options) {
  std::size_t count = options_.worker_threads;
  if (count == 0) count = usable_cpu_count();
  // With a limit of zero no blocking thread could ever start and queued jobs would never run, so
  // at least one is allowed.
  if (options_.max_blocking_threads == 0) options_.max_blocking_threads = 1;
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { worker_loop(); });
}

Runtime::~Runtime() {
  {
    // Taking both mutexes together, without deadlock, makes stopping_ visible to each pool's loop,
    // which reads it under its own mutex.
    std::scoped_lock lock(worker_mutex_, blocking_mutex_);
    stopping_ = true;
  }
  worker_wakeup_.notify_all();
  blocking_wakeup_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  // Blocking threads are detached; wait until the last one has left.
  std::unique_lock lock(blocking_mutex_);
  blocking_drained_.wait(lock, [this] { return blocking_threads_ == 0; });
}

Runtime& Runtime::shared() {
  // Never destroyed (see the header).
  static Runtime* runtime = new Runtime();  // NOLINT(cppcoreguidelines-owning-memory)
  return *runtime;
}

void Runtime::run_guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    fmt::print(stderr, "velmaris: uncaught exception in a task: {}\n", error.what());
  } catch (...) {
    fmt::print(stderr, "velmaris: uncaught exception in a task\n");
  }
}

void Runtime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(worker_mutex_);
    worker_queue_.push_back(std::move(task));
  }
  worker_wakeup_.notify_one();
}

void Runtime::worker_loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(worker_mutex_);
      worker_wakeup_.wait(lock, [this] { return stopping_ || !worker_queue_.empty(); });
      // Workers leave only once the queue is empty, so tasks queued before destruction still run.
      if (worker_queue_.empty()) return;  // stopping, and nothing left
      task = std::move(worker_queue_.front());
      worker_queue_.pop_front();
    }
    run_guarded(task);
  }
}

void Runtime::spawn_blocking(std::function<void()> job) {
  bool start_thread = false;
  {
    std::lock_guard lock(blocking_mutex_);
    blocking_queue_.push_back(std::move(job));
    // With 2 idle threads and now 3 queued jobs a new thread starts, if below the limit; with 3
    // idle ones an idle thread is woken instead.
    if (blocking_idle_ < blocking_queue_.size() && blocking_threads_ < options_.max_blocking_threads) {
      ++blocking_threads_;
      start_thread = true;
    }
  }
  if (start_thread) {
    // The thread was counted under the lock before it starts, so the destructor waits for it.
    std::thread([this] { blocking_loop(); }).detach();
  } else {
    blocking_wakeup_.notify_one();
  }
}

std::size_t Runtime::blocking_thread_count() const {
  std::lock_guard lock(blocking_mutex_);
  return blocking_threads_;
}

void Runtime::blocking_loop() {
  std::unique_lock lock(blocking_mutex_);
  for (;;) {
    if (blocking_queue_.empty()) {
      if (stopping_) break;
      ++blocking_idle_;
      const bool woken = blocking_wakeup_.wait_for(lock, options_.blocking_idle_timeout, [this] {
        return stopping_ || !blocking_queue_.empty();
      });
      --blocking_idle_;
      if (!woken) break;  // idle too long: retire
      continue;
    }
    std::function<void()> job = std::move(blocking_queue_.front());
    blocking_queue_.pop_front();
    lock.unlock();
    run_guarded(job);
    job = nullptr;  // release captures before taking the lock again
    lock.lock();
  }
  --blocking_threads_;
  if (blocking_threads_ == 0) blocking_drained_.notify_all();
}

}  // namespace velmaris::ipc
