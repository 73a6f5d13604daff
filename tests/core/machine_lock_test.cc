#include "core/machine_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <expected>
#include <future>
#include <latch>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/assert_ok.h"
#include "support/held_lock.h"
#include "support/temp_folder.h"

namespace velmaris {

std::ostream& operator<<(std::ostream& out, const MachineLockError& error) {
  return out << (error.busy ? "busy: " : "") << error.text;
}

namespace {

using namespace std::chrono_literals;
using testing::LockHeldByAnotherProcess;
using testing::read_test_file;
using testing::ScopedMachineLockWait;
using testing::TempFolder;
using testing::write_test_file;

using LockResult = std::expected<MachineLock, MachineLockError>;

// Long enough for any wait in these tests to end by itself, however loaded
// the machine: only a hang runs into it.
constexpr auto kFailsafe = 60s;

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
        LockResult lock = lock_machine_wide(spellings[t % spellings.size()]);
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
    LockResult lock = lock_machine_wide(temp.path());
    ASSERT_OK(lock);
    EXPECT_TRUE(lock->across_processes());
    EXPECT_FALSE(free_for_another_process(temp.path()));
  }
  EXPECT_TRUE(free_for_another_process(temp.path()));
}

TEST(MachineLockTest, CreatesALockFileOnlyWhenAsked) {
  TempFolder temp;
  const std::filesystem::path lock_file = temp / "state.lock";
  LockResult missing = lock_machine_wide(lock_file);
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().busy);
  EXPECT_EQ(missing.error().text, "No such file or directory (os error 2)");

  {
    LockResult lock = lock_machine_wide(lock_file, true);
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
  LockResult lock = lock_machine_wide(fifo);
  ASSERT_FALSE(lock.has_value());
  EXPECT_FALSE(lock.error().busy);
  EXPECT_EQ(lock.error().text, "Not a file or folder: " + fifo.string());
}

// The wait ends, busy, when another process keeps the lock: of a folder, and
// of a lock file (left as it was).
TEST(MachineLockTest, AWaitForALockAnotherProcessKeepsGivesUpBusy) {
  TempFolder temp;
  const std::filesystem::path lock_file = temp / "state.lock";
  write_test_file(lock_file, "");
  const ScopedMachineLockWait short_wait(20ms);
  for (const bool create_file : {false, true}) {
    const std::filesystem::path target = create_file ? lock_file : temp.path();
    SCOPED_TRACE(target.string());
    LockHeldByAnotherProcess holder(target);
    ASSERT_TRUE(holder.held());

    LockResult refused = lock_machine_wide(target, create_file);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().busy);
    EXPECT_EQ(refused.error().text, "Resource temporarily unavailable (os error 11)");
    // Free once let go: the wait that gave up kept nothing (the mutex of
    // this process included).
    holder.release();
    EXPECT_OK(lock_machine_wide(target, create_file));
  }
  EXPECT_EQ(std::filesystem::file_size(lock_file), 0U);
}

// A lock another process lets go while the wait goes on is taken: the wait
// tries again until its end, not once.
TEST(MachineLockTest, AWaitTakesALockLetGoWhileItWaits) {
  TempFolder temp;
  const ScopedMachineLockWait long_wait(2 * kFailsafe);
  LockHeldByAnotherProcess holder(temp.path());
  ASSERT_TRUE(holder.held());
  std::latch waiting(1);
  std::future<LockResult> waited = std::async(std::launch::async, [&] {
    waiting.count_down();
    return lock_machine_wide(temp.path());
  });
  waiting.wait();
  holder.release();
  ASSERT_EQ(waited.wait_for(kFailsafe), std::future_status::ready) << "the lock let go was not taken";
  LockResult taken = waited.get();
  ASSERT_OK(taken);
  EXPECT_TRUE(taken->across_processes());
  EXPECT_FALSE(free_for_another_process(temp.path()));
}

// The other half: a thread of this process holds the lock, through another
// spelling of the target; another thread's wait ends busy.
TEST(MachineLockTest, AWaitForALockAnotherThreadHoldsGivesUpBusy) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "drive" / "sub");
  const ScopedMachineLockWait short_wait(20ms);
  std::optional<LockResult> held(lock_machine_wide(temp / "drive"));
  ASSERT_OK(*held);

  std::future<LockResult> waited =
      std::async(std::launch::async, [&] { return lock_machine_wide(temp / "drive" / "sub" / ".."); });
  if (waited.wait_for(kFailsafe) != std::future_status::ready) {
    held.reset();  // lets the waiting thread end
    FAIL() << "the wait for the mutex of this process was not bounded";
  }
  LockResult refused = waited.get();
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().busy);

  held.reset();
  EXPECT_OK(std::async(std::launch::async, [&] { return lock_machine_wide(temp / "drive"); }).get());
}

}  // namespace
}  // namespace velmaris
