/*
 * Tests the drive speed test. speed_test_result maps a write and read speed in MB/s to a protocol,
 * rating and recommendation. run_speed_test writes a hidden file on the drive, syncs it, drops its
 * cached pages, pauses, reads it back and removes it, timing the write and the read. A
 * FaultInjectingFileSystem records every call and fails chosen ones. ScriptedTiming returns set
 * clock readings and notes how many calls came before each reading and pause. Speeds and order can
 * thus be checked exactly, while DriveFolder gives each test a real folder.
 */
#include "drivehealth/speed_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/fault_injecting_file_system.h"
#include "support/temp_folder.h"

namespace velmaris::drivehealth {
namespace {

using fs::FaultInjectingFileSystem;
using fs::FsOp;
using std::chrono::nanoseconds;
using velmaris::testing::read_test_file;
using velmaris::testing::TempFolder;
using velmaris::testing::write_test_file;

// A clock that answers the given times in turn (the last one over and over)
// and a pause that only notes how many file-system calls preceded it.
class ScriptedTiming final : public SpeedTestTiming {
 public:
  // The file system is held by reference, so it must outlive this object; the tests declare it
  // first.
  ScriptedTiming(std::vector<nanoseconds> times, const FaultInjectingFileSystem& file_system)
      : times_(std::move(times)), file_system_(file_system) {}

  // Notes the call count before answering. times_ must not be empty: size() - 1 would wrap around
  // and at(0) would throw.
  nanoseconds now() override {
    clock_reads_.push_back(file_system_.calls().size());
    const nanoseconds time = times_.at(std::min(next_, times_.size() - 1));
    ++next_;
    return time;
  }
  void pause(std::chrono::milliseconds duration) override {
    pauses_.push_back(duration);
    pause_after_calls_.push_back(file_system_.calls().size());
  }

  // These are public so the tests can compare them directly.
  std::vector<std::size_t> clock_reads_;  // file-system calls made before each clock read
  std::vector<std::chrono::milliseconds> pauses_;
  std::vector<std::size_t> pause_after_calls_;

 private:
  std::vector<nanoseconds> times_;
  std::size_t next_ = 0;
  const FaultInjectingFileSystem& file_system_;
};

// A folder for a test's drive: in /dev/shm where it can be made, so that the
// 50 MiB written and synced by each test stays in memory.
class DriveFolder {
 public:
  DriveFolder() {
    std::string pattern = "/dev/shm/velmaris-speed-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable buffer. When
    // /dev/shm can't take it, the TempFolder's own path is used.
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      path_ = fallback_.path();
    }
  }
  ~DriveFolder() {
    std::error_code ignored;
    // Removes only the folder made in /dev/shm, since the TempFolder removes its own.
    if (path_ != fallback_.path()) std::filesystem::remove_all(path_, ignored);
  }
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  TempFolder fallback_;
  std::filesystem::path path_;
};

// A clock whose every reading is `step` after the one before: each timed
// phase takes one step, whatever phases are skipped.
std::vector<nanoseconds> steps(nanoseconds step) {
  std::vector<nanoseconds> times;
  // Eight readings 0, step, 2·step and so on. After them the last one repeats.
  for (int i = 0; i < 8; ++i) times.push_back(step * i);
  return times;
}

// Clock answers for a test whose write takes `write` and read takes `read`.
std::vector<nanoseconds> phases(nanoseconds write, nanoseconds read) {
  // Only differences count: readings one and two time the write, and three and four time the read.
  // The read starts at 5 s whatever the write took.
  const nanoseconds read_start{5'000'000'000};
  return {nanoseconds{1'000'000'000}, nanoseconds{1'000'000'000} + write, read_start, read_start + read};
}

std::string expected_data() {
  std::string data(kSpeedTestBytes, '\0');
  // Byte i is i mod 251. The file read back must match this pattern exactly.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  return data;
}

TEST(SpeedTestResultTest, BandsRoundingAndTheReadRule) {
  struct Case {
    double write;
    double read;
    double reported_write;
    double reported_read;
    const char* protocol;
    const char* rating;
    const char* recommendation;
  };
  const char* top = "Drive performing at top speed.";
  const char* well = "Drive performing well for USB 3.0.";
  const char* slow = "Below expected USB 3.0 speed. Check cable and port.";
  const char* usb2 = "USB 2.0 speed detected. Use a USB 3.0 port for 10x faster transfers.";
  const char* failing = "Very slow write speed. Drive may be failing.";
  // Bands go by the unrounded write: 500.01 shows 500.0 but rates Excellent, and 15.04 shows 15.0
  // but rates USB 2.0. Values are rounded to one decimal with halves up, so 123.456 shows 123.5
  // and 0.25 shows 0.3. With W = 400, a read of 1000 exceeds 2 × 400 and reports 480, while 800 is
  // kept. A write of 0 leaves a read of 120 as it is.
  const Case cases[] = {
      {500.01, 600.0, 500.0, 600.0, "Thunderbolt/NVMe", "Excellent", top},
      {500.0, 600.0, 500.0, 600.0, "USB 3.0+", "Good", well},
      {200.0, 300.0, 200.0, 300.0, "USB 3.0 (slow)", "Slow", slow},
      {50.0, 60.0, 50.0, 60.0, "USB 2.0", "Critical", usb2},
      {15.0, 20.0, 15.0, 20.0, "Unknown", "Critical", failing},
      {15.04, 20.0, 15.0, 20.0, "USB 2.0", "Critical", usb2},
      {123.456, 100.0, 123.5, 100.0, "USB 3.0 (slow)", "Slow", slow},
      // A read more than twice the write came from a cache: 1.2 × W instead.
      {400.0, 1000.0, 400.0, 480.0, "USB 3.0+", "Good", well},
      {400.0, 800.0, 400.0, 800.0, "USB 3.0+", "Good", well},
      {0.0, 120.0, 0.0, 120.0, "Unknown", "Critical", failing},
      {0.0, 0.0, 0.0, 0.0, "Unknown", "Critical", failing},
      {0.25, 0.05, 0.3, 0.1, "Unknown", "Critical", failing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "W " << c.write << ", R " << c.read);
    const SpeedTestResult result = speed_test_result(c.write, c.read);
    EXPECT_EQ(result.write_speed_mbps, c.reported_write);
    EXPECT_EQ(result.read_speed_mbps, c.reported_read);
    EXPECT_EQ(result.protocol, c.protocol);
    EXPECT_EQ(result.rating, c.rating);
    EXPECT_EQ(result.recommendation, c.recommendation);
  }
}

TEST(SpeedTestTest, SpeedsComeFromTheTimedWriteAndRead) {
  struct Case {
    nanoseconds write;
    nanoseconds read;
    double write_mbps;
    double read_mbps;
    const char* rating;
  };
  // 104,857,600 ns gives 500.0 and 262,144,000 ns gives 200.0, so a speed scales inversely with
  // its time. In the second case the raw read of 1000 is more than twice the write of 400, so it
  // reports 1.2 × 400 = 480. A zero-length write reports 0.0.
  const Case cases[] = {
      {nanoseconds{104'857'600}, nanoseconds{262'144'000}, 500.0, 200.0, "Good"},
      {nanoseconds{131'072'000}, nanoseconds{52'428'800}, 400.0, 480.0, "Good"},
      {nanoseconds{0}, nanoseconds{419'430'400}, 0.0, 125.0, "Critical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "write " << c.write.count() << " ns, read " << c.read.count() << " ns");
    DriveFolder drive;
    FaultInjectingFileSystem file_system;
    ScriptedTiming timing(phases(c.write, c.read), file_system);
    const SpeedTestResult result = run_speed_test(drive.path().string(), file_system, timing);
    EXPECT_EQ(result.write_speed_mbps, c.write_mbps);
    EXPECT_EQ(result.read_speed_mbps, c.read_mbps);
    EXPECT_EQ(result.rating, c.rating);
    // The test file is gone again after each run.
    EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
  }
}

TEST(SpeedTestTest, WritesSyncsDropsTheCachePausesReadsAndRemovesInThatOrder) {
  DriveFolder drive;
  FaultInjectingFileSystem file_system;
  // The file stays, so that its bytes can be checked.
  file_system.fail_always(FsOp::kUnlink, EACCES);
  ScriptedTiming timing(phases(nanoseconds{104'857'600}, nanoseconds{104'857'600}), file_system);
  const std::filesystem::path file = drive / ".kelv_speed_test_tmp";
  (void)run_speed_test(drive.path().string() + "/", file_system, timing);

  EXPECT_EQ(read_test_file(file), expected_data());
  std::vector<FsOp> ops;
  for (const fs::FsCall& call : file_system.calls()) {
    // Runs of one operation collapse into one entry, since writes and reads may take many calls.
    if (ops.empty() || ops.back() != call.op) ops.push_back(call.op);
    // A trailing "/" doubles the slash, naming the same file.
    EXPECT_EQ(call.first.string(), drive.path().string() + "//.kelv_speed_test_tmp");
  }
  EXPECT_EQ(ops, (std::vector<FsOp>{FsOp::kLstat, FsOp::kOpen, FsOp::kWrite, FsOp::kSync, FsOp::kDropCachedPages,
                                    FsOp::kOpen, FsOp::kRead, FsOp::kUnlink}));
  const std::vector<fs::FsCall> calls = file_system.calls();
  // Returns calls.size() when the operation is not found from `from` on.
  const auto first_of = [&](FsOp op, std::size_t from = 0) {
    for (std::size_t i = from; i < calls.size(); ++i) {
      if (calls[i].op == op) return i;
    }
    return calls.size();
  };
  const std::size_t create = first_of(FsOp::kOpen);
  const std::size_t synced = first_of(FsOp::kSync);
  const std::size_t reopen = first_of(FsOp::kOpen, create + 1);
  const std::size_t removed = first_of(FsOp::kUnlink);
  // The write clock spans creating, writing and syncing; the read clock
  // spans opening and reading; the pause of 500 ms lies between the two,
  // after the cache was dropped.
  EXPECT_EQ(timing.clock_reads_, (std::vector<std::size_t>{create, synced + 1, reopen, removed}));
  EXPECT_EQ(timing.pauses_, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds{500}});
  EXPECT_EQ(timing.pause_after_calls_, std::vector<std::size_t>{reopen});
}

TEST(SpeedTestTest, WhatLiesAtTheTestFilesNameIsNeverWrittenThrough) {
  DriveFolder temp;
  const std::filesystem::path drive = temp / "drive";
  const std::filesystem::path outside = temp / "precious.txt";
  const std::filesystem::path test_file = drive / ".kelv_speed_test_tmp";
  struct Case {
    const char* name;
    void (*plant)(const std::filesystem::path& file, const std::filesystem::path& outside);
    bool tested;  // the test ran (W above 0)
  };
  const Case cases[] = {
      {"a leftover test file", [](const auto& file, const auto&) { write_test_file(file, "left over"); }, true},
      {"a link to another file",
       [](const auto& file, const auto& outside) { std::filesystem::create_symlink(outside, file); }, true},
      {"a link to nothing",
       [](const auto& file, const auto& outside) { std::filesystem::create_symlink(outside.string() + "-gone", file); },
       true},
      {"a hard link to another file",
       [](const auto& file, const auto& outside) { std::filesystem::create_hard_link(outside, file); }, true},
      {"a FIFO", [](const auto& file, const auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, true},
      {"a folder", [](const auto& file, const auto&) { write_test_file(file / "inside.txt", "kept"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty drive folder and a fresh outside file.
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive);
    write_test_file(outside, "precious");
    c.plant(test_file, outside);
    FaultInjectingFileSystem file_system;
    ScriptedTiming timing(phases(nanoseconds{104'857'600}, nanoseconds{104'857'600}), file_system);

    const SpeedTestResult result = run_speed_test(drive.string(), file_system, timing);

    // "precious" is 8 bytes. An unchanged size and text show that a link, a hard link or a FIFO at
    // the file's name was not written through.
    EXPECT_EQ(read_test_file(outside), "precious");
    EXPECT_EQ(std::filesystem::file_size(outside), 8u);
    if (c.tested) {
      EXPECT_EQ(result.write_speed_mbps, 500.0);
      EXPECT_EQ(result.read_speed_mbps, 500.0);
      // symlink_status looks at the name itself, so a leftover link counts too.
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(test_file)));
    } else {
      EXPECT_EQ(result.write_speed_mbps, 0.0);
      EXPECT_EQ(result.read_speed_mbps, 0.0);
      EXPECT_EQ(result.protocol, "Unknown");
      // A folder at the name stops the test: nothing is unlinked and its contents stay.
      EXPECT_EQ(read_test_file(test_file / "inside.txt"), "kept");
      EXPECT_EQ(file_system.count(FsOp::kUnlink), 0);
    }
  }
}

TEST(SpeedTestTest, FailuresShowAsSpeedsOfZero) {
  struct Case {
    const char* name;
    FsOp op;
    int error;
    double write_mbps;
    double read_mbps;
  };
  // fail_nth(op, 1, …) fails the first call of that operation. The first open is the create, so
  // EROFS stops both halves. With the steps clock each timed phase lasts 104,857,600 ns, which
  // gives 500.0 for whatever succeeds.
  const Case cases[] = {
      // A full drive: the partial file is still read back and reported as read.
      {"the write fails", FsOp::kWrite, ENOSPC, 0.0, 500.0},
      {"the file cannot be created", FsOp::kOpen, EROFS, 0.0, 0.0},
      {"the read fails", FsOp::kRead, EIO, 500.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveFolder drive;
    FaultInjectingFileSystem file_system;
    file_system.fail_nth(c.op, 1, c.error);
    ScriptedTiming timing(steps(nanoseconds{104'857'600}), file_system);
    const SpeedTestResult result = run_speed_test(drive.path().string(), file_system, timing);
    EXPECT_EQ(result.write_speed_mbps, c.write_mbps);
    EXPECT_EQ(result.read_speed_mbps, c.read_mbps);
    // The pause still happens once, whichever step failed.
    EXPECT_EQ(timing.pauses_.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(drive.path()));
  }
}

TEST(SpeedTestTest, AMissingFolderOrAnEmptyPathTestsNothing) {
  DriveFolder temp;
  FaultInjectingFileSystem file_system;
  ScriptedTiming timing(phases(nanoseconds{104'857'600}, nanoseconds{104'857'600}), file_system);

  // For a folder that does not exist, nothing is read and nothing is unlinked.
  const SpeedTestResult missing = run_speed_test((temp / "gone").string(), file_system, timing);
  EXPECT_EQ(missing.write_speed_mbps, 0.0);
  EXPECT_EQ(missing.read_speed_mbps, 0.0);
  EXPECT_EQ(file_system.count(FsOp::kRead), 0);
  EXPECT_EQ(file_system.count(FsOp::kUnlink), 0);

  const std::size_t calls = file_system.calls().size();
  // An empty path makes no file-system call at all and rates Critical with an Unknown protocol.
  const SpeedTestResult empty = run_speed_test("", file_system, timing);
  EXPECT_EQ(empty.write_speed_mbps, 0.0);
  EXPECT_EQ(empty.read_speed_mbps, 0.0);
  EXPECT_EQ(empty.protocol, "Unknown");
  EXPECT_EQ(empty.rating, "Critical");
  EXPECT_EQ(file_system.calls().size(), calls);
  // The timing is shared by both runs, and one pause is recorded across the two.
  EXPECT_EQ(timing.pauses_.size(), 1u);
}

}  // namespace
}  // namespace velmaris::drivehealth
