/*
 * Hands indexes from one atomic counter to helper jthreads and to the calling thread until the
 * counter passes count or a failure sets stop; the first exception, kept under a mutex, is
 * rethrown once the pool has joined.
 */
#include "core/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velmaris {

void parallel_for(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& body) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex failure_mutex;
  std::exception_ptr failure;

  const auto work = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
      if (index >= count) return;
      try {
        body(index);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };

  // With threads 4 and count 2 this is min(4, 2) - 1 = 1 helper; with count 0 there is no helper,
  // and the calling thread returns at once.
  const std::size_t helpers = std::min(std::max<std::size_t>(threads, 1), count == 0 ? 1 : count) - 1;
  std::vector<std::jthread> pool;
  pool.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) pool.emplace_back(work);
  work();
  pool.clear();  // joins
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velmaris
