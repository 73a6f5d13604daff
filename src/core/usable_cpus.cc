#include "core/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

namespace velmaris {
namespace {

// The kernel refuses (EINVAL) a mask smaller than its own; the mask grows
// until it fits, up to far more CPUs than any machine has.
constexpr int kFirstMaskCpus = 1024;
constexpr int kLargestMaskCpus = 1 << 20;

struct FreeCpuSet {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

unsigned affinity_cpu_count() {
  for (int cpus = kFirstMaskCpus; cpus <= kLargestMaskCpus; cpus *= 2) {
    std::unique_ptr<cpu_set_t, FreeCpuSet> set(CPU_ALLOC(cpus));
    if (!set) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, set.get());
    if (::sched_getaffinity(0, bytes, set.get()) == 0) return static_cast<unsigned>(CPU_COUNT_S(bytes, set.get()));
    if (errno != EINVAL) return 0;
  }
  return 0;
}

}  // namespace

unsigned usable_cpu_count() {
  unsigned cpus = affinity_cpu_count();
  if (cpus == 0) cpus = std::thread::hardware_concurrency();
  return std::max(cpus, 1u);
}

}  // namespace velmaris
