#include "shell/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell {
namespace {

bool is_dev_null(int fd) {
  struct stat fd_stat {};
  struct stat null_stat {};
  return ::fstat(fd, &fd_stat) == 0 && ::stat("/dev/null", &null_stat) == 0 &&
         fd_stat.st_rdev == null_stat.st_rdev && S_ISCHR(fd_stat.st_mode);
}

TEST(StandardStreamsTest, ReopensOnlyClosedDescriptorsOnDevNull) {
  // Two free descriptor numbers well above the standard ones, and one open
  // on a pipe that must stay as it is.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  constexpr int kClosedLow = 700;
  constexpr int kClosedHigh = 701;
  ::close(kClosedLow);
  ::close(kClosedHigh);

  const int lowest_free = ::open("/dev/null", O_RDONLY);
  ::close(lowest_free);

  const std::array<int, 3> fds = {kClosedLow, pipe_fds[0], kClosedHigh};
  ASSERT_OK(reopen_closed_on_dev_null(fds));

  EXPECT_TRUE(is_dev_null(kClosedLow));
  EXPECT_TRUE(is_dev_null(kClosedHigh));
  EXPECT_FALSE(is_dev_null(pipe_fds[0]));
  EXPECT_EQ(::fcntl(kClosedLow, F_GETFL) & O_ACCMODE, O_RDWR);
  // No stray descriptor is left behind.
  const int probe = ::open("/dev/null", O_RDONLY);
  EXPECT_EQ(probe, lowest_free);
  ::close(probe);
  ::close(kClosedLow);
  ::close(kClosedHigh);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace velmaris::shell
