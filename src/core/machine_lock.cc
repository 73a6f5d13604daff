#include "core/machine_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "core/os_error.h"

namespace velmaris {
namespace {

using Clock = std::chrono::steady_clock;
using InodeKey = std::pair<dev_t, ino_t>;

// The first pause between two tries of flock, and the longest.
constexpr std::chrono::milliseconds kFirstPause{2};
constexpr std::chrono::milliseconds kLongestPause{100};

std::atomic<std::chrono::milliseconds::rep> wait_milliseconds{kDefaultMachineLockWait.count()};

// One mutex per target for the rest of the process: few targets are ever
// locked (the drives worked on, the sync record).
std::timed_mutex& mutex_of(const InodeKey& key) {
  static std::mutex registry_mutex;
  static std::map<InodeKey, std::unique_ptr<std::timed_mutex>> registry;
  std::lock_guard lock(registry_mutex);
  std::unique_ptr<std::timed_mutex>& slot = registry[key];
  if (!slot) slot = std::make_unique<std::timed_mutex>();
  return *slot;
}

// Whether a failed flock means the file system does not lock across
// processes here, rather than a fault.
bool lock_refused(int error_number) {
  return error_number == ENOLCK || error_number == EOPNOTSUPP || error_number == EBADF || error_number == EINVAL;
}

// flock(LOCK_EX) of `fd`, tried until `deadline` and once at it: 0, or the
// errno of the last try (EWOULDBLOCK: held elsewhere throughout).
int flock_until(int fd, Clock::time_point deadline) {
  std::chrono::milliseconds pause = kFirstPause;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    const int error_number = errno;
    if (error_number == EINTR) continue;
    if (error_number != EWOULDBLOCK) return error_number;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

MachineLockError busy() { return MachineLockError{true, os_error_text(EWOULDBLOCK)}; }

MachineLockError failure(std::string text) { return MachineLockError{false, std::move(text)}; }

}  // namespace

void set_machine_lock_wait(std::chrono::milliseconds wait) {
  wait_milliseconds.store(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

std::chrono::milliseconds machine_lock_wait() { return std::chrono::milliseconds(wait_milliseconds.load()); }

MachineLock::MachineLock(std::unique_lock<std::timed_mutex> in_process, fs::File target, bool across_processes)
    : in_process_(std::move(in_process)), target_(std::move(target)), across_processes_(across_processes) {}

std::expected<MachineLock, MachineLockError> lock_machine_wide(const std::filesystem::path& target, bool create_file) {
  const Clock::time_point deadline = Clock::now() + machine_lock_wait();
  // A NUL byte would cut the path short and name another file.
  if (target.native().find('\0') != std::string::npos) return std::unexpected(failure(os_error_text(EINVAL)));
  // O_NONBLOCK: opening a FIFO never waits for a writer (it is refused below).
  const int flags = create_file ? (O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK) : (O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  fs::File file(::open(target.c_str(), flags, 0666));
  if (!file.is_open()) return std::unexpected(failure(os_error_text(errno)));
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) return std::unexpected(failure(os_error_text(errno)));
  if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
    return std::unexpected(failure(fmt::format("Not a file or folder: {}", target.string())));
  }

  std::unique_lock<std::timed_mutex> in_process(mutex_of({status.st_dev, status.st_ino}), deadline);
  if (!in_process.owns_lock()) return std::unexpected(busy());
  const int error_number = flock_until(file.fd(), deadline);
  if (error_number == EWOULDBLOCK) return std::unexpected(busy());
  if (error_number != 0 && !lock_refused(error_number)) return std::unexpected(failure(os_error_text(error_number)));
  return MachineLock(std::move(in_process), std::move(file), error_number == 0);
}

}  // namespace velmaris
