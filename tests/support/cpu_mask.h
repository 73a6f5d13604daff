#pragma once

// Runs test code on a thread whose affinity mask holds only some of the CPUs
// the test process may use, as `taskset` would leave them to a process.

#include <sched.h>

#include <functional>
#include <thread>

namespace velmaris::testing {

// The number of CPUs the calling thread may run on.
inline int allowed_cpu_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
  return CPU_COUNT(&set);
}

// Calls `body` on a new thread allowed on the first `cpus` CPUs of the
// calling thread's mask. Returns false, without calling it, when the mask
// holds fewer CPUs or cannot be set.
inline bool run_on_cpus(int cpus, const std::function<void()>& body) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) < cpus) return false;
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &chosen);
      ++taken;
    }
  }
  bool ran = false;
  std::thread([&] {
    // Only this thread's mask changes; the test process keeps its own.
    if (::sched_setaffinity(0, sizeof(chosen), &chosen) != 0) return;
    body();
    ran = true;
  }).join();
  return ran;
}

}  // namespace velmaris::testing
