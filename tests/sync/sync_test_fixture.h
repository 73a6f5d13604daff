#pragma once

// A fresh HOME (and so a fresh data folder) per test, source trees to sync,
// and the seams of the sync with a starter that records what it started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Starts `program` (argv[0]) running `sh -c "echo ready; sleep infinity"`
// detached, under a waiting parent that would write `status_file` if one is
// given, and returns once it has said "ready": by then the process the pid
// names has its arguments in place (a process just spawned may still be
// inside exec, its /proc/{pid}/cmdline empty).
inline Result<pid_t> start_until_ready(const std::string& program,
                                       const std::optional<std::filesystem::path>& status_file) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Err("pipe failed");
  fs::File read_end(fds[0]);
  fs::File write_end(fds[1]);
  const std::vector<std::string> argv = {program, "-c", "echo ready; sleep infinity"};
  Result<pid_t> pid = status_file ? process::start_detached_keeping_status(argv, write_end, write_end, {}, *status_file)
                                  : process::start_detached(argv, write_end, write_end);
  write_end = fs::File();
  char byte = 0;
  while (pid && byte != '\n' && ::read(read_end.fd(), &byte, 1) == 1) {
  }
  return pid;
}

// A live process that a test starts to stand for the process a record
// names, in a session of its own; ended (SIGKILL to its process group) and
// reaped when it goes: a shell named rsync (through a link of that name in
// `folder`), a shell as itself, or a shell under a waiting parent that would
// write `status_file`.
class StandIn {
 public:
  static StandIn named_rsync(const std::filesystem::path& folder) {
    const std::filesystem::path rsync = folder / "rsync";
    if (!std::filesystem::exists(rsync)) std::filesystem::create_symlink("/bin/sh", rsync);
    return StandIn(start_until_ready(rsync.string(), std::nullopt));
  }
  static StandIn another_program() { return StandIn(start_until_ready("sh", std::nullopt)); }
  static StandIn keeping_status(const std::filesystem::path& status_file) {
    return StandIn(start_until_ready("sh", status_file));
  }

  StandIn(StandIn&& other) noexcept : pid_(std::exchange(other.pid_, 0)) {}
  StandIn& operator=(StandIn&&) = delete;
  ~StandIn() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

 private:
  explicit StandIn(const Result<pid_t>& pid) {
    EXPECT_TRUE(pid.has_value()) << pid.error();
    pid_ = pid.value_or(0);
  }

  pid_t pid_ = 0;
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
  // on. After keep_syncs_running(), the waiting parent runs a shell that
  // sleeps (start_until_ready) instead of rsync, its output not in the log:
  // a sync that runs until the test stops it.
  SyncSeams seams(fs::FileSystem& file_system = fs::PosixFileSystem::instance()) {
    return seams_with(file_system, children_);
  }
  SyncSeams seams_with(fs::FileSystem& file_system, RsyncChildren& children) {
    return SyncSeams{file_system, clock_, children,
                     [this](const std::vector<std::string>& argv, const fs::File& output, const fs::File& error,
                            const process::EnvironmentOverrides& environment,
                            const std::filesystem::path& status_file) -> Result<pid_t> {
                       if (while_starting_) while_starting_();
                       Result<pid_t> pid = keep_running_ ? start_until_ready("sh", status_file)
                                                         : process::start_detached_keeping_status(
                                                               argv, output, error, environment, status_file);
                       std::lock_guard lock(mutex_);
                       started_argv_.push_back(argv);
                       started_environments_.push_back(environment);
                       if (pid) started_pids_.push_back(*pid);
                       return pid;
                     }};
  }

  void keep_syncs_running() { keep_running_ = true; }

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
  // Called by the starter of seams() before it starts anything.
  std::function<void()> while_starting_;

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::string>> started_argv_;
  std::vector<pid_t> started_pids_;
  std::vector<process::EnvironmentOverrides> started_environments_;
  bool keep_running_ = false;
};

}  // namespace velmaris::sync
