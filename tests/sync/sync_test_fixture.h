#pragma once

// A fresh HOME (and so a fresh data folder) per test, source trees to sync,
// and the seams of the sync with a starter that records what it started.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "core/json/codec.h"
#include "core/process/detached_process.h"
#include "support/assert_ok.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"
#include "sync/rsync_children.h"
#include "sync/sync_progress.h"
#include "sync/sync_runner.h"
#include "sync/sync_state.h"

namespace velmaris::sync {

using testing::ScopedVariable;

// Runs in `folder` for the life of the object.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(saved_); }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

class SyncTest : public ::testing::Test {
 protected:
  SyncTest() : home_(temp_.path() / "home"), home_variable_("HOME", home_.string()) {
    std::filesystem::create_directories(data());
  }

  std::filesystem::path data() const { return home_ / ".velmaris"; }
  std::filesystem::path store() const { return data() / "active_sync.json"; }

  // A small library: two files and a folder.
  std::filesystem::path make_source(const std::string& name = "source") const {
    const std::filesystem::path source = temp_.path() / name;
    testing::write_test_file(source / "a.mp3", "first song");
    testing::write_test_file(source / "Karaoke" / "b.cdg", "graphics");
    return source;
  }

  // The real seams, but with this test's children and a starter that notes
  // every argument vector and pid before handing them on.
  SyncSeams seams(fs::FileSystem& file_system = fs::PosixFileSystem::instance()) {
    return SyncSeams{file_system, clock_, children_,
                     [this](const std::vector<std::string>& argv, const fs::File& output, const fs::File& error,
                            const process::EnvironmentOverrides& environment) -> Result<pid_t> {
                       Result<pid_t> pid = process::start_detached(argv, output, error, environment);
                       std::lock_guard lock(mutex_);
                       started_argv_.push_back(argv);
                       started_environments_.push_back(environment);
                       if (pid) started_pids_.push_back(*pid);
                       return pid;
                     }};
  }

  std::vector<std::vector<std::string>> started_argv() {
    std::lock_guard lock(mutex_);
    return started_argv_;
  }
  std::vector<pid_t> started_pids() {
    std::lock_guard lock(mutex_);
    return started_pids_;
  }
  std::vector<process::EnvironmentOverrides> started_environments() {
    std::lock_guard lock(mutex_);
    return started_environments_;
  }

  void write_store(const SyncOperation& operation) { testing::write_test_file(store(), json::write_pretty(operation)); }

  // Starts a sync and waits until its rsync has ended.
  SyncOperation sync_to_end(std::string_view source, std::string_view destination) {
    Result<SyncOperation> started = start_rsync(seams(), source, destination);
    EXPECT_TRUE(started.has_value()) << started.error();
    if (!started) return {};
    last_exit_ = children_.wait_for_exit(started->id);
    return *started;
  }

  SyncProgress progress() {
    Result<SyncProgress> polled = sync_check_progress(seams());
    EXPECT_TRUE(polled.has_value()) << polled.error();
    return polled.value_or(SyncProgress{});
  }

  testing::TempFolder temp_;
  std::filesystem::path home_;
  ScopedVariable home_variable_;
  // 2026-03-05 20:14:07.123 UTC.
  FixedClock clock_{TimePoint(std::chrono::milliseconds(1772741647123))};
  RsyncChildren children_;
  RsyncExit last_exit_;  // how the rsync of the last sync_to_end ended

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::string>> started_argv_;
  std::vector<pid_t> started_pids_;
  std::vector<process::EnvironmentOverrides> started_environments_;
};

}  // namespace velmaris::sync
