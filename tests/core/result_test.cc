/*
 * Checks that Result holds either a value, read through *, or an Err whose text is filled in from
 * a {} template and its arguments.
 */
#include "core/result.h"

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris {
namespace {

Result<int> half(int value) {
  if (value % 2 != 0) return Err("Odd value: {}", value);
  return value / 2;
}

TEST(ResultTest, CarriesValueOrFormattedErrorText) {
  ASSERT_OK(half(4));
  EXPECT_EQ(*half(4), 2);
  EXPECT_ERR(half(3), "Odd value: 3");
}

}  // namespace
}  // namespace velmaris
