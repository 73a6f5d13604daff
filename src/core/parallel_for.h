#pragma once

// Runs independent pieces of work on a few threads at once, for work that
// waits on the disk or the CPU item by item (hashing files).

#include <cstddef>
#include <functional>

namespace velmaris {

// Calls body(i) once for every i in [0, count), on up to `threads` threads
// (the calling thread is one of them; 0 counts as 1). Indexes are handed out
// in ascending order, one at a time, so a slow item holds up only its own
// thread. Returns when every call has returned. `body` must be safe to call
// from several threads at once on different indexes; results belong in
// per-index slots, so the outcome never depends on which thread ran what.
//
// An exception thrown by `body` stops the handing out of further indexes; the
// first one is rethrown on the calling thread once every thread has stopped.
void parallel_for(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& body);

}  // namespace velmaris
