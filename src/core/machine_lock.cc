#include "core/machine_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/os_error.h"

namespace velmaris {
namespace {

using InodeKey = std::pair<dev_t, ino_t>;

// One mutex per target for the rest of the process: few targets are ever
// locked (the drives worked on, the sync record).
std::mutex& mutex_of(const InodeKey& key) {
  static std::mutex registry_mutex;
  static std::map<InodeKey, std::unique_ptr<std::mutex>> registry;
  std::lock_guard lock(registry_mutex);
  std::unique_ptr<std::mutex>& slot = registry[key];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

// Whether a failed flock means the file system does not lock across
// processes here, rather than a fault.
bool lock_refused(int error_number) {
  return error_number == ENOLCK || error_number == EOPNOTSUPP || error_number == EBADF || error_number == EINVAL;
}

}  // namespace

MachineLock::MachineLock(std::unique_lock<std::mutex> in_process, fs::File target, bool across_processes)
    : in_process_(std::move(in_process)), target_(std::move(target)), across_processes_(across_processes) {}

Result<MachineLock> lock_machine_wide(const std::filesystem::path& target, bool create_file) {
  // A NUL byte would cut the path short and name another file.
  if (target.native().find('\0') != std::string::npos) return Err(os_error_text(EINVAL));
  // O_NONBLOCK: opening a FIFO never waits for a writer (it is refused below).
  const int flags = create_file ? (O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK) : (O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  fs::File file(::open(target.c_str(), flags, 0666));
  if (!file.is_open()) return Err(os_error_text(errno));
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) return Err(os_error_text(errno));
  if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) return Err("Not a file or folder: {}", target.string());

  std::unique_lock<std::mutex> in_process(mutex_of({status.st_dev, status.st_ino}));
  int result;
  do {
    result = ::flock(file.fd(), LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && !lock_refused(errno)) return Err(os_error_text(errno));
  return MachineLock(std::move(in_process), std::move(file), result == 0);
}

}  // namespace velmaris
