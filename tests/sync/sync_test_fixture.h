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
#include "core/process/exit_status_keeper.h"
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
  // every argument vector and pid (the waiting parent's) before handing them
  // on.
  SyncSeams seams(fs::FileSystem& file_system = fs::PosixFileSystem::instance()) {
    return SyncSeams{file_system, clock_, children_,
                     [this](const std::vector<std::string>& argv, const fs::File& output, const fs::File& error,
                            const process::EnvironmentOverrides& environment,
                            const std::filesystem::path& status_file) -> Result<pid_t> {
                       Result<pid_t> pid =
                           process::start_detached_keeping_status(argv, output, error, environment, status_file);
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

  SyncProgress progress() { return progress_by(seams()); }
  std::optional<SyncOperation> resumable() { return resumable_by(seams()); }

  // What a later run of the application works through: it never saw this
  // run's syncs (their processes are only tested, never waited for).
  SyncSeams later_run_seams() { return SyncSeams{fs::PosixFileSystem::instance(), clock_, later_run_children_, nullptr}; }

  std::optional<SyncOperation> resumable_by(const SyncSeams& seams) {
    Result<std::optional<SyncOperation>> found = sync_get_resumable(seams);
    EXPECT_TRUE(found.has_value()) << found.error();
    return found.value_or(std::nullopt);
  }

  SyncOperation stored() {
    Result<std::optional<SyncOperation>> loaded = load_sync_state(fs::PosixFileSystem::instance());
    EXPECT_TRUE(loaded.has_value() && loaded->has_value());
    return loaded && *loaded ? **loaded : SyncOperation{};
  }

  // `operation` as the resumable check answers a sync that failed: its
  // status `failed`, nothing else changed (and nothing stored).
  static SyncOperation as_failed(SyncOperation operation) {
    operation.status = SyncStatus::kFailed;
    return operation;
  }

  // `operation` as the resumable check stores an interrupted one.
  static SyncOperation as_paused(SyncOperation operation) {
    operation.status = SyncStatus::kPaused;
    operation.pid.reset();
    return operation;
  }

  SyncProgress progress_by(const SyncSeams& seams) {
    Result<SyncProgress> polled = sync_check_progress(seams);
    EXPECT_TRUE(polled.has_value()) << polled.error();
    return polled.value_or(SyncProgress{});
  }

  testing::TempFolder temp_;
  std::filesystem::path home_;
  ScopedVariable home_variable_;
  // 2026-03-05 20:14:07.123 UTC.
  FixedClock clock_{TimePoint(std::chrono::milliseconds(1772741647123))};
  RsyncChildren children_;
  RsyncChildren later_run_children_;
  RsyncExit last_exit_;  // how the waiting parent of the last sync_to_end ended (as its rsync did)

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::string>> started_argv_;
  std::vector<pid_t> started_pids_;
  std::vector<process::EnvironmentOverrides> started_environments_;
};

}  // namespace velmaris::sync
