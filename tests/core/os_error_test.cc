/*
 * Tests os_error_text against fixed errno values, including an unknown positive and a negative
 * number: each text is the system's description followed by "(os error N)" with the same number.
 */
#include "core/os_error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace velmaris {
namespace {

TEST(OsErrorTextTest, DescribesTheNumberLikeTheOsDoesWithTheNumberAppended) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {ENOENT, "No such file or directory (os error 2)"},
      {EACCES, "Permission denied (os error 13)"},
      {EEXIST, "File exists (os error 17)"},
      {EXDEV, "Invalid cross-device link (os error 18)"},
      {ENOSPC, "No space left on device (os error 28)"},
      {99999, "Unknown error 99999 (os error 99999)"},
      {-1, "Unknown error -1 (os error -1)"},
  };
  // SCOPED_TRACE names the number of a failing case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(os_error_text(c.number), c.text);
  }
}

}  // namespace
}  // namespace velmaris
