// One sync at a time: a start or a resume while the recorded sync's rsync
// still runs is refused, and a recorded pid counts as the sync's only while
// its process is the sync's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/process/exit_status_keeper.h"
#include "support/held_lock.h"
#include "sync/sync_end.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

// Whether `target` is locked (flock) through another open file, as another
// process's attempt would find it.
bool locked_elsewhere(const std::filesystem::path& target) {
  // Opens a new, separate file description of the target, so flock on it conflicts with a lock
  // held through any other open file, even one in this same process; a target that cannot be
  // opened counts as not locked.
  const fs::File file(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
  // Only a non-blocking attempt that fails with EWOULDBLOCK means the lock is held; any other
  // failure, and a successful attempt, give false.
  return file.is_open() && ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// Counts the entries directly in `folder` whose extension is ".log" (the bool adds 0 or 1),
// without descending into sub-folders; directory_iterator throws if `folder` does not exist.
std::size_t logs_in(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.path().extension() == ".log";
  return count;
}

class OneSyncAtATimeTest : public SyncTest {
 protected:
  // The exact text a start or a resume must give while `running` runs, built from that sync's own
  // source and destination.
  std::string running_refusal(const SyncOperation& running) const {
    return "A sync is already running: " + running.source + " → " + running.destination;
  }

  // A sync recorded by an earlier run, with its status file's path.
  SyncOperation recorded(std::uint32_t pid) const {
    // A running sync with the given pid, whose exit status path is the same sync_logs path that
    // the status-file test writes to, so that test's status files belong to this record.
    SyncOperation operation;
    operation.id = "0badc0de-0000-4000-8000-000000000000";
    operation.source = (temp_.path() / "Library").string();
    operation.destination = (temp_.path() / "Backup").string();
    operation.status = SyncStatus::kRunning;
    operation.pid = pid;
    operation.log_path = (data() / "sync_logs" / "sync_0badc0de.log").string();
    operation.started_at = "2026-03-05T21:14:07+01:00";
    operation.exit_status_path = (data() / "sync_logs" / "sync_0badc0de.status").string();
    return operation;
  }
};

// One sync is started, then both this run and a later run try a start and a resume; all four must
// be refused without touching the record.
TEST_F(OneSyncAtATimeTest, AStartOrAResumeWhileTheRecordedSyncRunsIsRefusedAndStartsNothing) {
  keep_syncs_running();
  Result<SyncOperation> running = start_rsync(seams(), make_source().string(), (temp_.path() / "Backup").string());
  ASSERT_OK(running);
  // Free again once the start returns: the sync's processes never hold it
  // (every later command would wait for them).
  if (locked_elsewhere(data() / "active_sync.lock")) {
    // Stops the sync before failing, so its processes do not outlive the test.
    children_.stop(running->id, static_cast<pid_t>(*running->pid));
    FAIL() << "the running sync holds the record's lock";
  }
  // The record's bytes, kept to prove below that the refused calls leave it unchanged.
  const std::string record = testing::read_test_file(store());

  // By this run, which started it, and by a later run, which finds its
  // waiting parent alive.
  RsyncChildren later_run;
  // The second seams carry a fresh RsyncChildren, so that run has no memory of the started
  // processes and must judge the recorded pid on its own.
  for (const SyncSeams& by : {seams(), seams_with(fs::PosixFileSystem::instance(), later_run)}) {
    EXPECT_ERR(start_rsync(by, make_source("Other").string(), (temp_.path() / "Other copy").string()),
               running_refusal(*running));
    EXPECT_ERR(sync_resume(by), running_refusal(*running));
  }
  // One process start and one log after four refused calls: each refusal came before anything was
  // started or any log was made.
  EXPECT_EQ(started_pids().size(), 1u);
  EXPECT_EQ(logs_in(data() / "sync_logs"), 1u);
  EXPECT_EQ(testing::read_test_file(store()), record);
  EXPECT_EQ(progress().status, SyncStatus::kRunning);

  // Ended (stopped with its waiting parent: interrupted), it is replaced.
  children_.stop(running->id, static_cast<pid_t>(*running->pid));
  // With the recorded sync stopped, a resume is no longer refused and records a new running sync
  // for the same pair.
  Result<SyncOperation> resumed = sync_resume(seams());
  ASSERT_OK(resumed);
  EXPECT_EQ(resumed->destination, running->destination);
  EXPECT_EQ(stored(), *resumed);
  // The resumed sync now blocks a start of the same pair, and the refusal names it rather than the
  // stopped one.
  EXPECT_ERR(start_rsync(seams(), running->source, running->destination), running_refusal(*resumed));
  children_.stop(resumed->id, static_cast<pid_t>(*resumed->pid));
  // Once that one is stopped too, a start to another destination succeeds and becomes the stored
  // record.
  Result<SyncOperation> replaced = start_rsync(seams(), running->source, (temp_.path() / "Other copy").string());
  ASSERT_OK(replaced);
  EXPECT_EQ(stored(), *replaced);
  children_.stop(replaced->id, static_cast<pid_t>(*replaced->pid));
}

// Four threads start syncs at once to different destinations; only one may start, and the others
// must be refused naming it.
TEST_F(OneSyncAtATimeTest, StartsAtOnceGetOneRunningSyncUnderTheRecordsLock) {
  keep_syncs_running();
  const std::string source = make_source().string();
  // Every start holds the lock file's lock from its check through its save,
  // so another process's start waits for it.
  std::atomic<int> lock_free_while_starting = 0;
  // Runs while a start is in progress and counts each time the lock file is found free; the
  // expected zero shows it was held at every such moment.
  while_starting_ = [&] { lock_free_while_starting += !locked_elsewhere(data() / "active_sync.lock"); };

  constexpr int kStarts = 4;
  // The latch lets no thread call start_rsync until all four have arrived, so the starts overlap
  // as closely as possible.
  std::latch together(kStarts);
  std::vector<Result<SyncOperation>> results(kStarts);
  std::vector<std::thread> threads;
  for (int i = 0; i < kStarts; ++i) {
    // `i` is captured by value so each thread writes only its own slot of `results`, which is
    // sized beforehand and never reallocated.
    threads.emplace_back([&, i] {
      together.arrive_and_wait();
      results[i] = start_rsync(seams(), source, (temp_.path() / ("Backup " + std::to_string(i))).string());
    });
  }
  for (std::thread& thread : threads) thread.join();

  // ASSERT, since with more than one start stored() below would not name the single running sync.
  ASSERT_EQ(started_pids().size(), 1u);
  EXPECT_EQ(lock_free_while_starting, 0);
  const SyncOperation running = stored();
  int started = 0;
  // Each result must be either the stored sync itself or the refusal naming it.
  for (const Result<SyncOperation>& result : results) {
    if (result) {
      ++started;
      EXPECT_EQ(*result, running);
    } else {
      EXPECT_EQ(result.error(), running_refusal(running));
    }
  }
  EXPECT_EQ(started, 1);
  children_.stop(running.id, static_cast<pid_t>(*running.pid));
}

// Another process keeps the record's lock past the wait: each command that
// changes the record, or may, gives up with the busy text, starting and
// changing nothing.
TEST_F(OneSyncAtATimeTest, EveryChangeOfTheRecordGivesUpBusyWhileAnotherProcessKeepsItsLock) {
  // A paused record without a pid, so nothing runs and a busy answer can come only from the lock
  // held below.
  SyncOperation paused = recorded(1);
  paused.status = SyncStatus::kPaused;
  paused.pid.reset();
  write_store(paused);
  const std::string record = testing::read_test_file(store());
  // The lock file must exist for the other process to lock it.
  testing::write_test_file(data() / "active_sync.lock", "");
  keep_syncs_running();
  const std::string source = make_source().string();

  testing::LockHeldByAnotherProcess holder(data() / "active_sync.lock");
  ASSERT_TRUE(holder.held());
  // Each command waits only 20 ms for the lock before it gives up.
  const testing::ScopedMachineLockWait short_wait(std::chrono::milliseconds(20));
  // A call that went ahead maps to "(done)", which never equals the busy text, so the failure
  // shows which call did not wait.
  auto error_of = [](const auto& result) { return result ? std::string("(done)") : result.error(); };
  // The resumable check is included because it may rewrite the record, as it turns a stale record
  // into a paused one in the next test.
  const std::vector<std::pair<std::string, std::function<std::string()>>> calls = {
      {"start", [&] { return error_of(start_rsync(seams(), source, (temp_.path() / "Backup").string())); }},
      {"resume", [&] { return error_of(sync_resume(seams())); }},
      {"resumable check", [&] { return error_of(sync_get_resumable(seams())); }},
      {"clear", [&] { return error_of(sync_clear_state(fs::PosixFileSystem::instance())); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), kSyncRecordBusy);
  }
  EXPECT_TRUE(started_pids().empty());
  // Neither a start nor any rewrite of the record happened while the lock was kept.
  EXPECT_EQ(testing::read_test_file(store()), record);

  holder.release();
  // With the lock released, the same clear succeeds and removes the store, so the earlier refusals
  // came from the lock alone.
  ASSERT_OK(sync_clear_state(fs::PosixFileSystem::instance()));
  EXPECT_FALSE(std::filesystem::exists(store()));
}

// A later run, which never saw the sync's processes, asks.
TEST_F(OneSyncAtATimeTest, ARecordedSyncIsJudgedByItsStatusFileFirstThenByWhetherItsPidIsItsWaitingParent) {
  std::filesystem::create_directories(data() / "sync_logs");
  // The path `recorded` stores as exit_status_path, so a status file written here is the record's
  // own.
  const std::filesystem::path status_file = data() / "sync_logs" / "sync_0badc0de.status";
  enum class Holder { kItsWaitingParent, kAnotherSyncsWaitingParent, kAnRsync, kAnotherProgram };
  enum class Offered { kAsStored, kAsFailed, kAsPaused };
  // Per case: what runs under the recorded pid, what the status file holds (nullopt: none), the
  // status a poll reports, and what the resumable check offers and leaves stored.
  const struct {
    std::string_view name;
    Holder holder;
    std::optional<std::string_view> status_file;
    SyncStatus polled;
    Offered offered;
  } cases[] = {
      {"its waiting parent, no end written", Holder::kItsWaitingParent, std::nullopt, SyncStatus::kRunning,
       Offered::kAsStored},
      // The end is written just before the waiting parent exits.
      {"its waiting parent, rsync completed", Holder::kItsWaitingParent, "exit 0\n", SyncStatus::kCompleted,
       Offered::kAsStored},
      {"its waiting parent, rsync failed", Holder::kItsWaitingParent, "exit 23\n", SyncStatus::kFailed,
       Offered::kAsFailed},
      {"its waiting parent, rsync stopped", Holder::kItsWaitingParent, "exit 20\n", SyncStatus::kPaused,
       Offered::kAsPaused},
      // The pid taken by another program since (after a reboot, or after the
      // sync's processes were killed): interrupted, as a gone pid is.
      {"another sync's waiting parent", Holder::kAnotherSyncsWaitingParent, std::nullopt, SyncStatus::kPaused,
       Offered::kAsPaused},
      {"an rsync", Holder::kAnRsync, std::nullopt, SyncStatus::kPaused, Offered::kAsPaused},
      {"another program", Holder::kAnotherProgram, std::nullopt, SyncStatus::kPaused, Offered::kAsPaused},
      {"another program, rsync completed", Holder::kAnotherProgram, "exit 0\n", SyncStatus::kCompleted,
       Offered::kAsStored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the previous case's status file.
    std::filesystem::remove(status_file);
    std::optional<StandIn> holder;
    switch (c.holder) {
      case Holder::kItsWaitingParent:
        holder.emplace(StandIn::keeping_status(status_file));
        break;
      case Holder::kAnotherSyncsWaitingParent:
        // A waiting parent keeping a different status path is the same kind of process but not
        // this record's, so the pid counts as gone.
        holder.emplace(StandIn::keeping_status(data() / "sync_logs" / "sync_5ca1ab1e.status"));
        break;
      case Holder::kAnRsync:
        holder.emplace(StandIn::named_rsync(temp_.path()));
        break;
      case Holder::kAnotherProgram:
        holder.emplace(StandIn::another_program());
        break;
    }
    if (c.status_file) testing::write_test_file(status_file, std::string(*c.status_file));
    // The record names the holder's pid, so the only thing that differs between cases is what that
    // pid runs.
    const SyncOperation record = recorded(holder->pid());
    write_store(record);

    // Both checks use a later run's seams, which never saw the holder started.
    EXPECT_EQ(progress_by(later_run_seams()).status, c.polled);
    const std::optional<SyncOperation> found = resumable_by(later_run_seams());
    // kAsStored leaves the record as it is, kAsFailed offers it as failed without rewriting it,
    // and kAsPaused both offers and stores it as paused.
    switch (c.offered) {
      case Offered::kAsStored:
        EXPECT_EQ(found, record);
        EXPECT_EQ(stored(), record);
        break;
      case Offered::kAsFailed:
        EXPECT_EQ(found, as_failed(record));
        EXPECT_EQ(stored(), record);
        break;
      case Offered::kAsPaused:
        EXPECT_EQ(found, as_paused(record));
        EXPECT_EQ(stored(), as_paused(record));
        break;
    }
  }

  // A record naming a program that is not the sync's never blocks a start.
  const StandIn stranger = StandIn::another_program();
  write_store(recorded(stranger.pid()));
  keep_syncs_running();
  // The stranger's live pid does not block this start, and the new sync replaces the record.
  Result<SyncOperation> started = start_rsync(seams(), make_source().string(), (temp_.path() / "Backup").string());
  ASSERT_OK(started);
  EXPECT_EQ(stored(), *started);
  children_.stop(started->id, static_cast<pid_t>(*started->pid));
}

// Each command line is judged against a record with a status file and one without.
TEST(SyncProcessTest, AProcessIsTheSyncsOnlyWhenItsArgumentsAreTheSyncsOwn) {
  SyncOperation with_status_file;
  with_status_file.exit_status_path = "/home/dj/.velmaris/sync_logs/sync_3f2a9c1e.status";
  const SyncOperation earlier;  // without one: its pid is rsync's
  // The argument that marks our own waiting parent; it must stand second, right after the
  // executable.
  const std::string keeper(process::kExitStatusKeeperArgument);
  const struct {
    std::string_view name;
    std::vector<std::string> command_line;
    bool with_status_file;
    bool earlier;
  } cases[] = {
      {"its waiting parent",
       {"/proc/self/exe", keeper, *with_status_file.exit_status_path, "--", "nohup", "rsync", "-8"},
       true,
       false},
      {"its waiting parent, another executable of ours",
       {"/usr/bin/velmaris-web", keeper, *with_status_file.exit_status_path, "--"},
       true,
       false},
      {"another sync's waiting parent",
       {"/proc/self/exe", keeper, "/home/dj/.velmaris/sync_logs/sync_5ca1ab1e.status", "--", "nohup", "rsync"},
       false,
       false},
      {"the status file as another argument",
       {"/proc/self/exe", "--", *with_status_file.exit_status_path, keeper},
       false,
       false},
      {"rsync", {"rsync", "-avh", "--progress", "--", "/media/A/", "/media/B"}, false, true},
      {"rsync by its path", {"/usr/bin/rsync", "-avh"}, false, true},
      {"nohup before it becomes rsync", {"nohup", "rsync", "-avh"}, false, true},
      {"nohup by its path", {"/usr/bin/nohup", "/usr/bin/rsync"}, false, true},
      {"nohup of another program", {"nohup", "sleep", "rsync"}, false, false},
      {"a name that begins like rsync", {"rsyncd", "--daemon"}, false, false},
      {"another program", {"velmaris-web", "rsync"}, false, false},
      {"nothing to read", {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A record with a status file matches only the keeper argument followed by that exact path,
    // whatever our executable is; "the status file as another argument" fails because the order
    // differs.
    EXPECT_EQ(is_sync_process(c.command_line, with_status_file), c.with_status_file);
    // A record without one matches rsync, named alone or by path, or nohup whose next argument is
    // rsync; "rsyncd", nohup of another program, a line merely holding "rsync" later and an empty
    // line never match.
    EXPECT_EQ(is_sync_process(c.command_line, earlier), c.earlier);
  }
}

}  // namespace
}  // namespace velmaris::sync
