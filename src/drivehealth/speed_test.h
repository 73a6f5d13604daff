#pragma once

// The drive speed test: how fast a folder's drive writes and reads one 50 MiB
// file, and what that suggests about its connection.
//
// The cleanup wizard calls run_speed_test directly for the drive it surveys;
// it relies on the contract below: one argument, a SpeedTestResult, never an
// error, and the file behaviour stated.

#include <chrono>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/json/record.h"

namespace velmaris {

struct SpeedTestResult {
  double read_speed_mbps = 0.0;   // MB/s (10^6 bytes), one decimal
  double write_speed_mbps = 0.0;  // MB/s, one decimal
  std::string protocol;           // "Thunderbolt/NVMe", "USB 3.0+", "USB 3.0 (slow)", "USB 2.0" or "Unknown"
  std::string rating;             // "Excellent", "Good", "Slow" or "Critical"
  std::string recommendation;
};
VELMARIS_RECORD(SpeedTestResult, read_speed_mbps, write_speed_mbps, protocol, rating, recommendation);

}  // namespace velmaris

namespace velmaris::drivehealth {

// The test file's name, directly in the tested folder.
inline constexpr std::string_view kSpeedTestFileName = ".kelv_speed_test_tmp";
// The test data: 50 × 2^20 bytes, byte i holding i mod 251.
inline constexpr std::size_t kSpeedTestBytes = 52428800;

// The monotonic clock and the pause of the test, injectable.
class SpeedTestTiming {
 public:
  virtual ~SpeedTestTiming() = default;
  // A monotonic time.
  virtual std::chrono::nanoseconds now() = 0;
  // Waits `duration`.
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

// std::chrono::steady_clock and std::this_thread::sleep_for.
class SteadyTiming final : public SpeedTestTiming {
 public:
  std::chrono::nanoseconds now() override;
  void pause(std::chrono::milliseconds duration) override;
};

// The result of unrounded speeds W (write) and R (raw read), in MB/s. The
// band by W, strictly above each bound:
//   > 500 "Thunderbolt/NVMe" "Excellent" "Drive performing at top speed."
//   > 200 "USB 3.0+" "Good" "Drive performing well for USB 3.0."
//   > 50 "USB 3.0 (slow)" "Slow" "Below expected USB 3.0 speed. Check cable and port."
//   > 15 "USB 2.0" "Critical" "USB 2.0 speed detected. Use a USB 3.0 port for 10x faster transfers."
//   else "Unknown" "Critical" "Very slow write speed. Drive may be failing."
// The read figure is W × 1.2 when R > 2W and W > 0 (a cache answered the
// read), else R. Both figures rounded to one decimal, halves away from zero.
// Pure.
SpeedTestResult speed_test_result(double write_mbps, double read_mbps);

// The speed test of the folder `drive_path`. Never fails: whatever goes wrong
// shows as a speed of 0.
//   1. The test file is `drive_path` + "/.kelv_speed_test_tmp", joined as text
//      (a trailing "/" doubles the slash, naming the same file).
//   2. Whatever already lies at that name and is not a folder is removed
//      first (a link loses only itself, its target stays; a hard link's other
//      name keeps its bytes). The file is then created new, never opened
//      through an existing name (O_CREAT | O_EXCL | O_NOFOLLOW): a folder
//      there, or anything planted in between, fails the write and is left
//      alone.
//   3. Write: the clock runs over creating the file, writing the 50 MiB and
//      fsync of the file (never a system-wide sync: that would time every
//      other writer's data and may hang on a dead network mount). W =
//      52,428,800 bytes ÷ elapsed, 0 when the write fails or no time passed.
//   4. The file's cached pages are dropped (drop_cached_pages), then a pause
//      of 500 ms.
//   5. Read, only of a file this test created: the clock runs over reading it
//      whole; R as for W (always 50 MiB), 0 when the read fails. Where the
//      file system keeps the pages anyway (tmpfs), R > 2W caps it.
//   6. The file this test created is removed (a failure is ignored).
// An empty `drive_path` tests nothing and gives 0.0 and 0.0 with "Unknown":
// joined as text it would name "/.kelv_speed_test_tmp" in the root folder.
// Blocks for at least the pause: run it on a blocking worker. Holds one
// 50 MiB buffer. Two tests of one folder at once disturb each other's figures
// (and one may remove the other's file, failing its read).
SpeedTestResult run_speed_test(std::string_view drive_path, fs::FileSystem& file_system, SpeedTestTiming& timing);

// The same on the real file system and clock.
SpeedTestResult run_speed_test(std::string_view drive_path);

}  // namespace velmaris::drivehealth
