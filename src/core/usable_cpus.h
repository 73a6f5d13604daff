#pragma once

// How many CPUs this process may run on, for sizing its worker pools.
//
// std::thread::hardware_concurrency() counts the machine's CPUs; a process
// started under `taskset`, in a container with a cpuset, or by a service
// manager with CPUAffinity= may use fewer, and a pool sized from the machine
// then runs more threads than CPUs, each slowing the others. Every pool sizes
// itself from usable_cpu_count() instead.

namespace velmaris {

// The number of CPUs in the calling thread's affinity mask
// (sched_getaffinity), which every thread it starts inherits; for the
// threads of a process started under `taskset -c 0-5`, 6 whatever the
// machine has. Where the mask cannot be read, the machine's count. Always at
// least 1. Never fails.
unsigned usable_cpu_count();

}  // namespace velmaris
