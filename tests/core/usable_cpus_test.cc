/*
 * Checks that usable_cpu_count equals the process's allowed CPU count, and equals the count given
 * to run_on_cpus for 1, 2 and 3 CPUs.
 */
#include "core/usable_cpus.h"

#include <gtest/gtest.h>

#include "support/cpu_mask.h"

namespace velmaris {
namespace {

TEST(UsableCpusTest, CountsTheCpusOfTheAffinityMaskNotTheMachine) {
  const int allowed = testing::allowed_cpu_count();
  ASSERT_GE(allowed, 1);
  EXPECT_EQ(usable_cpu_count(), static_cast<unsigned>(allowed));
  for (const int cpus : {1, 2, 3}) {
    SCOPED_TRACE(cpus);
    unsigned counted = 0;
    // When run_on_cpus cannot restrict to that many CPUs it returns false, and the count is
    // skipped.
    if (!testing::run_on_cpus(cpus, [&] { counted = usable_cpu_count(); })) continue;  // a smaller machine
    EXPECT_EQ(counted, static_cast<unsigned>(cpus));
  }
}

}  // namespace
}  // namespace velmaris
