/*
 * Tests parallel_for over several item and thread counts. Each index must be called exactly once,
 * an exception thrown in any thread must reach the caller, and no new index is handed out after a
 * failure.
 */
#include "core/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace velmaris {
namespace {

TEST(ParallelForTest, CallsEveryIndexExactlyOnceWhateverTheThreadCount) {
  // Zero threads is among the counts, so even a count of zero must still run every index.
  for (const std::size_t threads : {0u, 1u, 3u, 64u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> calls(1000);
    parallel_for(calls.size(), threads, [&](std::size_t i) { ++calls[i]; });
    for (std::size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i].load(), 1) << i;
  }
  // An empty range must return without ever calling the body.
  parallel_for(0, 4, [](std::size_t) { FAIL() << "no index to call"; });
}

TEST(ParallelForTest, RethrowsAFailureOnTheCallingThread) {
  // Every item fails, so a helper thread's failure is as likely as the caller's.
  EXPECT_THROW(parallel_for(1000, 4, [](std::size_t) { throw std::runtime_error("item"); }), std::runtime_error);
}

TEST(ParallelForTest, HandsOutNoFurtherIndexAfterAFailure) {
  std::vector<std::size_t> called;
  EXPECT_THROW(parallel_for(100, 1,
                            [&](std::size_t i) {
                              called.push_back(i);
                              if (i == 10) throw std::runtime_error("item 10");
                            }),
               std::runtime_error);
  // Eleven calls means indices 0 through 10 ran in turn, and the throw at index 10 stopped every
  // later one.
  EXPECT_EQ(called.size(), 11u);
}

}  // namespace
}  // namespace velmaris
