#include "drivehealth/speed_test.h"

#include <fcntl.h>

#include <algorithm>
#include <string>
#include <thread>

#include "core/fs/posix_file_system.h"
#include "core/rounding.h"

namespace velmaris::drivehealth {
namespace {

using std::chrono::nanoseconds;

constexpr std::chrono::milliseconds kPauseBeforeRead{500};

struct Band {
  const char* protocol;
  const char* rating;
  const char* recommendation;
};

Band band_of(double write_mbps) {
  if (write_mbps > 500.0) return {"Thunderbolt/NVMe", "Excellent", "Drive performing at top speed."};
  if (write_mbps > 200.0) return {"USB 3.0+", "Good", "Drive performing well for USB 3.0."};
  if (write_mbps > 50.0) return {"USB 3.0 (slow)", "Slow", "Below expected USB 3.0 speed. Check cable and port."};
  if (write_mbps > 15.0) {
    return {"USB 2.0", "Critical", "USB 2.0 speed detected. Use a USB 3.0 port for 10x faster transfers."};
  }
  return {"Unknown", "Critical", "Very slow write speed. Drive may be failing."};
}

// MB/s of the test's bytes over `elapsed`; 0 when no time passed. As bytes ×
// 1000 ÷ nanoseconds, so that whole figures come out exact (104,857,600 ns
// is 500.0).
double megabytes_per_second(nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0.0;
  return static_cast<double>(kSpeedTestBytes) * 1000.0 / static_cast<double>(elapsed.count());
}

// Byte i is i mod 251: one period, then the filled part copied onto the rest
// in doubling blocks (a copy per byte would take longer than the write on a
// fast drive).
std::string test_data() {
  std::string data(kSpeedTestBytes, '\0');
  constexpr std::size_t kPeriod = 251;
  for (std::size_t i = 0; i < kPeriod; ++i) data[i] = static_cast<char>(i);
  for (std::size_t filled = kPeriod; filled < data.size(); filled *= 2) {
    data.replace(filled, std::min(filled, data.size() - filled), data, 0, std::min(filled, data.size() - filled));
  }
  return data;
}

// Removes what lies at `file` unless it is a folder; nothing there is fine.
void remove_leftover(fs::FileSystem& file_system, const fs::path& file) {
  fs::FsResult<fs::FileStatus> status = file_system.lstat(file);
  if (!status || status->type == fs::FileType::kFolder) return;
  (void)file_system.unlink(file);
}

// Reads `file` to its end into `buffer`, over and over. False on a failure.
bool read_whole(fs::FileSystem& file_system, fs::File& file, std::string& buffer) {
  for (;;) {
    fs::FsResult<std::size_t> count = file_system.read(file, std::span<char>(buffer.data(), buffer.size()));
    if (!count) return false;
    if (*count == 0) return true;
  }
}

// MB/s of opening and reading `file` whole into `buffer`; 0 when that fails.
double timed_read(const fs::path& file, fs::FileSystem& file_system, SpeedTestTiming& timing, std::string& buffer) {
  const nanoseconds started = timing.now();
  // O_NONBLOCK: should something else have been put at the name since it was
  // created, a FIFO there must not hold the test forever.
  fs::FsResult<fs::File> reading = file_system.open(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!reading || !read_whole(file_system, *reading, buffer)) return 0.0;
  return megabytes_per_second(timing.now() - started);
}

}  // namespace

nanoseconds SteadyTiming::now() { return std::chrono::steady_clock::now().time_since_epoch(); }

void SteadyTiming::pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

SpeedTestResult speed_test_result(double write_mbps, double read_mbps) {
  const Band band = band_of(write_mbps);
  const double reported_read = read_mbps > 2.0 * write_mbps && write_mbps > 0.0 ? write_mbps * 1.2 : read_mbps;
  return SpeedTestResult{round_half_away(reported_read, 1), round_half_away(write_mbps, 1), band.protocol, band.rating,
                         band.recommendation};
}

SpeedTestResult run_speed_test(std::string_view drive_path, fs::FileSystem& file_system, SpeedTestTiming& timing) {
  if (drive_path.empty()) return speed_test_result(0.0, 0.0);
  std::string data = test_data();
  const fs::path file = std::string(drive_path) + "/" + std::string(kSpeedTestFileName);
  remove_leftover(file_system, file);

  double write_mbps = 0.0;
  bool created = false;
  const nanoseconds write_started = timing.now();
  fs::FsResult<fs::File> written = file_system.open(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (written) {
    created = true;
    if (fs::write_all(file_system, *written, data)) {
      (void)file_system.sync(*written);
      write_mbps = megabytes_per_second(timing.now() - write_started);
    }
    (void)file_system.drop_cached_pages(*written);
    written->reset();
  }
  timing.pause(kPauseBeforeRead);

  double read_mbps = 0.0;
  if (created) {
    read_mbps = timed_read(file, file_system, timing, data);
    (void)file_system.unlink(file);
  }
  return speed_test_result(write_mbps, read_mbps);
}

SpeedTestResult run_speed_test(std::string_view drive_path) {
  SteadyTiming timing;
  return run_speed_test(drive_path, fs::PosixFileSystem::instance(), timing);
}

}  // namespace velmaris::drivehealth
