#include "core/machine_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/assert_ok.h"
#include "support/temp_folder.h"

namespace velmaris {
namespace {

using testing::read_test_file;
using testing::TempFolder;
using testing::write_test_file;

// Whether another open file description of `target` can take flock now.
bool free_for_another_process(const std::filesystem::path& target) {
  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST(MachineLockTest, ThreadsThroughTwoSpellingsOfOneFolderNeverInterleave) {
  TempFolder temp;
  const std::filesystem::path drive = temp / "drive";
  std::filesystem::create_directories(drive / "sub");
  std::filesystem::create_directory_symlink(drive, temp / "link");
  const std::filesystem::path counter = drive / "count";
  write_test_file(counter, "0");

  // A read, change and rewrite that loses counts unless the lock keeps each
  // whole.
  const std::vector<std::filesystem::path> spellings = {drive, temp / "link", drive / "sub" / ".."};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        Result<MachineLock> lock = lock_machine_wide(spellings[t % spellings.size()]);
        ASSERT_TRUE(lock.has_value()) << lock.error();
        const int value = std::stoi(read_test_file(counter));
        std::this_thread::yield();
        write_test_file(counter, std::to_string(value + 1));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(read_test_file(counter), "300");
}

TEST(MachineLockTest, AnotherProcessWaitsUntilTheLockIsReleased) {
  TempFolder temp;
  {
    Result<MachineLock> lock = lock_machine_wide(temp.path());
    ASSERT_OK(lock);
    EXPECT_TRUE(lock->across_processes());
    EXPECT_FALSE(free_for_another_process(temp.path()));
  }
  EXPECT_TRUE(free_for_another_process(temp.path()));
}

TEST(MachineLockTest, CreatesALockFileOnlyWhenAsked) {
  TempFolder temp;
  const std::filesystem::path lock_file = temp / "state.lock";
  Result<MachineLock> missing = lock_machine_wide(lock_file);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  {
    Result<MachineLock> lock = lock_machine_wide(lock_file, true);
    ASSERT_OK(lock);
    EXPECT_FALSE(free_for_another_process(lock_file));
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(lock_file));
  EXPECT_EQ(std::filesystem::file_size(lock_file), 0U);
}

TEST(MachineLockTest, RefusesAFifoWithoutWaitingForAWriter) {
  TempFolder temp;
  const std::filesystem::path fifo = temp / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Result<MachineLock> lock = lock_machine_wide(fifo);
  ASSERT_FALSE(lock.has_value());
  EXPECT_EQ(lock.error(), "Not a file or folder: " + fifo.string());
}

}  // namespace
}  // namespace velmaris
