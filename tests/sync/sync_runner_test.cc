/*
 * Tests the background rsync runner. start_rsync and sync_resume launch rsync under nohup and
 * store one SyncOperation record. sync_check_progress reads that record and the rsync log, and
 * resumable decides whether and how a stored sync is offered again. sync_clear_state deletes the
 * record. Tests pass the fixture's seams (file system, clock, child tracker) to these calls, wait
 * for the child through children_, and then compare the stored record, the progress read from the
 * log, and the copied tree.
 */
#include "sync/sync_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/fs/fault_injecting_file_system.h"
#include "core/time_format.h"
#include "sync/rsync_paths.h"
#include "sync/sync_progress.h"
#include "sync/sync_test_fixture.h"

namespace velmaris::sync {
namespace {

class SyncRunnerTest : public SyncTest {
 protected:
  // A record of a sync that ran under an earlier version of the application,
  // which wrote no status file: only its log tells how it ended.
  SyncOperation earlier_record(SyncStatus status, std::optional<std::uint32_t> pid) const {
    // exit_status_path stays unset, so how the sync ended can be judged only from its status, pid
    // and log.
    SyncOperation operation;
    operation.id = "0badc0de-0000-4000-8000-000000000000";
    operation.source = (temp_.path() / "source").string();
    operation.destination = (temp_.path() / "destination").string();
    operation.status = status;
    operation.pid = pid;
    // Same naming as for started syncs: "sync_" plus the first eight characters of the id.
    operation.log_path = (data() / "sync_logs" / "sync_0badc0de.log").string();
    operation.started_at = "2026-03-05T21:14:07+01:00";
    return operation;
  }
};

TEST_F(SyncRunnerTest, AStartCopiesTheTreeInTheBackgroundAndRecordsIt) {
  const std::filesystem::path source = make_source();
  const std::filesystem::path destination = temp_.path() / "drive B" / "new" / "Music";

  Result<SyncOperation> started = start_rsync(seams(), source.string(), destination.string());
  ASSERT_OK(started);
  // The parent of the destination is made first; rsync makes the destination.
  EXPECT_TRUE(std::filesystem::is_directory(destination.parent_path()));
  EXPECT_EQ(started->source, source.string());
  EXPECT_EQ(started->destination, destination.string());
  EXPECT_EQ(started->status, SyncStatus::kRunning);
  // The log and status files share the stem "sync_" plus the id's first eight characters, under
  // data()/sync_logs.
  EXPECT_EQ(started->log_path, (data() / "sync_logs" / ("sync_" + started->id.substr(0, 8) + ".log")).string());
  EXPECT_EQ(started->exit_status_path,
            (data() / "sync_logs" / ("sync_" + started->id.substr(0, 8) + ".status")).string());
  EXPECT_EQ(started->started_at, format_rfc3339_local(clock_.now()));
  ASSERT_EQ(started_pids().size(), 1u);
  EXPECT_EQ(started->pid, static_cast<std::uint32_t>(started_pids().front()));
  // The trailing slash makes rsync copy the source's contents into the destination rather than a
  // folder of the same name. The "--" keeps a path that starts with "-" from being read as an
  // option.
  EXPECT_EQ(started_argv(), (std::vector<std::vector<std::string>>{{"nohup", "rsync", "-8", "-avh", "--progress",
                                                                    "--", source.string() + "/",
                                                                    destination.string()}}));
  EXPECT_EQ(stored(), *started);

  // Blocks until the tracked rsync exits.
  const RsyncExit exit = children_.wait_for_exit(started->id);
  EXPECT_EQ(exit.exit_code, 0);
  // The status file holds "exit <code>\n".
  EXPECT_EQ(testing::read_test_file(*started->exit_status_path), "exit 0\n");
  EXPECT_EQ(testing::tree_snapshot(destination), testing::tree_snapshot(source));

  const SyncProgress done = progress();
  EXPECT_EQ(done.status, SyncStatus::kCompleted);
  // rsync's "created directory" line counts with the two files.
  EXPECT_EQ(done.files_transferred, 3u);
  EXPECT_EQ(done.current_file, "Karaoke/b.cdg");
  EXPECT_EQ(done.files_skipped, 0u);
  EXPECT_EQ(done.bytes_transferred, 0u);
  // A sync seen to finish is offered as it is stored, not as interrupted;
  // nothing stores the completion.
  EXPECT_EQ(resumable(), *started);
  EXPECT_EQ(stored(), *started);
}

// rsync exits with 23 when the source is missing. The stored record keeps its kRunning status, and
// only what resumable returns carries the failure.
TEST_F(SyncRunnerTest, ASourceThatDoesNotExistPollsToFailedAndIsShownFailedUntilDismissed) {
  const SyncOperation started = sync_to_end((temp_.path() / "missing").string(), (temp_.path() / "out").string());
  EXPECT_EQ(last_exit_.exit_code, 23);
  EXPECT_EQ(progress().status, SyncStatus::kFailed);
  EXPECT_EQ(stored(), started);

  // Every time the view opens, in this run or a later one; nothing stored.
  EXPECT_EQ(resumable(), as_failed(started));
  EXPECT_EQ(resumable(), as_failed(started));
  // A later run, whose seams never watched this child, reaches the same failure.
  EXPECT_EQ(resumable_by(later_run_seams()), as_failed(started));
  EXPECT_EQ(stored(), started);
  EXPECT_EQ(progress_by(later_run_seams()).status, SyncStatus::kFailed);

  // Only clearing the state stops the failed sync from being shown.
  ASSERT_OK(sync_clear_state(fs::PosixFileSystem::instance()));
  EXPECT_EQ(resumable(), std::nullopt);
}

// rsync reads "host:path" as remote when the colon comes before any slash. Here both relative
// names contain a colon, and the copy still happens on local disk, run from temp_.
TEST_F(SyncRunnerTest, ARelativeSourceWithAColonSyncsLocally) {
  make_source("Live:2024");
  ScopedWorkingFolder here(temp_.path());
  const SyncOperation started = sync_to_end("Live:2024", "Backup:1");
  EXPECT_EQ(last_exit_.exit_code, 0);
  EXPECT_EQ(started.source, "Live:2024");
  EXPECT_EQ(testing::tree_snapshot(temp_.path() / "Backup:1"), testing::tree_snapshot(temp_.path() / "Live:2024"));
}

TEST_F(SyncRunnerTest, AnEmptySourceReachesRsyncEmptyAndIsRefused) {
  const SyncOperation started = sync_to_end("", (temp_.path() / "out").string());
  // Index 6 holds the source (nohup, rsync, -8, -avh, --progress, --, source). The empty source
  // gets no trailing slash.
  EXPECT_EQ(started_argv().front()[6], "");
  // rsync rejects the empty argument with exit code 1 and makes no destination.
  EXPECT_EQ(last_exit_.exit_code, 1);
  EXPECT_EQ(progress().status, SyncStatus::kFailed);
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "out"));
}

// PATH holds only a link to nohup, so rsync cannot be found.
TEST_F(SyncRunnerTest, WithoutRsyncOnThePathTheStartFailsAndKeepsTheRecord) {
  const SyncOperation earlier = earlier_record(SyncStatus::kPaused, std::nullopt);
  write_store(earlier);
  const std::filesystem::path bin = temp_.path() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink("/usr/bin/nohup", bin / "nohup");
  const std::string source = make_source().string();
  const std::map<std::string, std::string> before = testing::tree_snapshot(temp_.path());
  {
    ScopedVariable path("PATH", bin.string());
    EXPECT_ERR(start_rsync(seams(), source, (temp_.path() / "out" / "Music").string()),
               "Failed to start sync process: No such file or directory (os error 2)");
    // Resuming the stored paused record meets the same lookup failure.
    EXPECT_ERR(sync_resume(seams()), "Failed to start sync process: No such file or directory (os error 2)");
  }
  // No process was spawned by either call.
  EXPECT_TRUE(started_argv().empty());
  // Refused before anything is made: no destination folder, log or lock file.
  EXPECT_EQ(testing::tree_snapshot(temp_.path()), before);
  EXPECT_EQ(stored(), earlier);
}

// Every rename fails, so saving the record fails after rsync has already been started.
TEST_F(SyncRunnerTest, ARecordThatCannotBeSavedLeavesNoRsyncRunning) {
  const SyncOperation earlier = earlier_record(SyncStatus::kPaused, std::nullopt);
  write_store(earlier);
  fs::FaultInjectingFileSystem file_system;
  file_system.fail_always(fs::FsOp::kRename, EIO);

  EXPECT_ERR(start_rsync(seams(file_system), make_source().string(), (temp_.path() / "out").string()),
             "Failed to write sync state: Input/output error (os error 5)");
  // One recorded pid shows that rsync did start before the save failed.
  ASSERT_EQ(started_pids().size(), 1u);
  // Stopped and reaped before the error came back.
  EXPECT_FALSE(process::process_answers(static_cast<std::uint32_t>(started_pids().front())));
  // The earlier paused record is left as it was.
  EXPECT_EQ(stored(), earlier);
}

// Each creation step names itself in its error text.
TEST_F(SyncRunnerTest, TheCreationFailuresComeBackWithTheirTexts) {
  testing::write_test_file(temp_.path() / "file", "a file, not a folder");
  // A regular file among the destination's parents gives ENOTDIR.
  EXPECT_ERR(start_rsync(seams(), make_source().string(), (temp_.path() / "file" / "sub" / "Music").string()),
             "Failed to create destination directory: Not a directory (os error 20)");

  // The log folder already exists, so the failing open is that of the log file itself.
  std::filesystem::create_directories(data() / "sync_logs");
  fs::FaultInjectingFileSystem file_system;
  file_system.fail_always(fs::FsOp::kOpen, EACCES);
  EXPECT_ERR(start_rsync(seams(file_system), make_source().string(), (temp_.path() / "out").string()),
             "Failed to create sync log: Permission denied (os error 13)");
  // With the log unopened, no rsync is started and no record is written.
  EXPECT_TRUE(started_argv().empty());
  EXPECT_FALSE(std::filesystem::exists(store()));
}

// Each start gets a new id and therefore its own log; the store keeps only the latest record.
TEST_F(SyncRunnerTest, TwoStartsWriteTwoLogsAndLeaveTheLaterRecord) {
  const std::string source = make_source().string();
  const SyncOperation first = sync_to_end(source, (temp_.path() / "one").string());
  const SyncOperation second = sync_to_end(source, (temp_.path() / "two").string());
  EXPECT_NE(first.id, second.id);
  EXPECT_TRUE(std::filesystem::is_regular_file(first.log_path));
  EXPECT_TRUE(std::filesystem::is_regular_file(second.log_path));
  EXPECT_EQ(stored(), second);
}

// Resume needs a stored record. It starts the same source and destination under a new id, log and
// pid with status kResumed, and that record replaces the stored one.
TEST_F(SyncRunnerTest, ResumeStartsTheRecordedPairAgainAsANewResumedOperation) {
  // There is no store file at all yet.
  EXPECT_ERR(sync_resume(seams()), "No interrupted sync found to resume");
  make_source();
  const SyncOperation earlier = earlier_record(SyncStatus::kPaused, std::nullopt);
  write_store(earlier);

  Result<SyncOperation> resumed = sync_resume(seams());
  ASSERT_OK(resumed);
  EXPECT_EQ(resumed->status, SyncStatus::kResumed);
  EXPECT_EQ(resumed->source, earlier.source);
  EXPECT_EQ(resumed->destination, earlier.destination);
  EXPECT_NE(resumed->id, earlier.id);
  EXPECT_NE(resumed->log_path, earlier.log_path);
  EXPECT_TRUE(resumed->pid.has_value());
  EXPECT_EQ(stored(), *resumed);

  EXPECT_EQ(children_.wait_for_exit(resumed->id).exit_code, 0);
  EXPECT_EQ(testing::tree_snapshot(earlier.destination), testing::tree_snapshot(earlier.source));
  EXPECT_EQ(progress().status, SyncStatus::kCompleted);
  // Seen to finish: shown as stored, and the next poll says it completed.
  EXPECT_EQ(resumable(), *resumed);

  // A record file without an id fails to parse, and resume reports that instead of treating the
  // record as absent.
  testing::write_test_file(store(), "{}");
  EXPECT_ERR(sync_resume(seams()), "Failed to parse sync state: missing field `id`");
}

TEST_F(SyncRunnerTest, AResumedSyncThatFailedIsShownFailedAndNotMarked) {
  // The source named by earlier_record is never made in this test, so rsync exits with 23.
  write_store(earlier_record(SyncStatus::kPaused, std::nullopt));  // its source does not exist
  Result<SyncOperation> resumed = sync_resume(seams());
  ASSERT_OK(resumed);
  EXPECT_EQ(children_.wait_for_exit(resumed->id).exit_code, 23);
  EXPECT_EQ(progress().status, SyncStatus::kFailed);
  // The sync is shown as failed while the store keeps kResumed.
  EXPECT_EQ(resumable(), as_failed(*resumed));
  EXPECT_EQ(stored(), *resumed);
}

// No log exists for these records, so a sync judged gone has nothing that shows it finished.
TEST_F(SyncRunnerTest, ResumableFollowsTheRecordedStatusAndTheProcess) {
  EXPECT_EQ(resumable(), std::nullopt);
  // The recorded rsync of an earlier version, and a program that took its
  // pid since (this test's own process): not the sync, as if it were gone.
  const StandIn rsync = StandIn::named_rsync(temp_.path());
  // The pid of a live process named rsync, which counts as the running sync.
  const auto alive = rsync.pid();
  // This test's own pid is alive but is not rsync, so a record holding it counts as gone, like pid
  // 0 or UINT32_MAX.
  const auto stranger = static_cast<std::uint32_t>(::getpid());
  // offered means resumable returns a record. marked_paused means a running sync was judged gone,
  // rewritten as paused without a pid, and stored that way. Statuses other than paused, running
  // and resumed are never offered, even with a live pid.
  const struct {
    std::string_view name;
    SyncOperation record;
    bool offered;
    bool marked_paused;
  } cases[] = {
      {"paused", earlier_record(SyncStatus::kPaused, std::nullopt), true, false},
      {"running without a pid", earlier_record(SyncStatus::kRunning, std::nullopt), true, false},
      {"running and alive", earlier_record(SyncStatus::kRunning, alive), true, false},
      {"running, pid 0", earlier_record(SyncStatus::kRunning, 0), true, true},
      {"running, pid beyond pid_max", earlier_record(SyncStatus::kRunning, UINT32_MAX), true, true},
      {"running, pid now another program's", earlier_record(SyncStatus::kRunning, stranger), true, true},
      // A resumed sync is shown while it copies, and never offered to be resumed again.
      {"resumed and alive", earlier_record(SyncStatus::kResumed, alive), true, false},
      {"resumed, gone", earlier_record(SyncStatus::kResumed, 0), false, false},
      {"resumed, pid now another program's", earlier_record(SyncStatus::kResumed, stranger), false, false},
      {"resumed without a pid", earlier_record(SyncStatus::kResumed, std::nullopt), false, false},
      {"pending", earlier_record(SyncStatus::kPending, alive), false, false},
      {"dry_run", earlier_record(SyncStatus::kDryRun, alive), false, false},
      {"completed", earlier_record(SyncStatus::kCompleted, alive), false, false},
      {"failed", earlier_record(SyncStatus::kFailed, alive), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_store(c.record);
    const std::string before = testing::read_test_file(store());
    const std::optional<SyncOperation> found = resumable();
    if (!c.offered) {
      EXPECT_EQ(found, std::nullopt);
    } else if (!c.marked_paused) {
      EXPECT_EQ(found, c.record);
    } else {
      SyncOperation paused = c.record;
      paused.status = SyncStatus::kPaused;
      paused.pid.reset();
      EXPECT_EQ(found, paused);
      EXPECT_EQ(stored(), paused);
      // Skips the byte check below, because marking rewrites the file.
      continue;
    }
    // In every other case the record file stays byte-for-byte the same.
    EXPECT_EQ(testing::read_test_file(store()), before);
  }
}

TEST_F(SyncRunnerTest, ProgressReportsTheRecordedStatusWhileTheProcessAnswersAndWritesNothing) {
  fs::FaultInjectingFileSystem file_system;
  // With no stored record, polling is an error.
  EXPECT_ERR(sync_check_progress(seams(file_system)), "No active sync operation");

  const StandIn rsync = StandIn::named_rsync(temp_.path());
  const auto stranger = static_cast<std::uint32_t>(::getpid());
  // Every case points at this one log, which lists a single file.
  testing::write_test_file(data() / "sync_logs" / "sync_0badc0de.log", "sending incremental file list\na.mp3\n");
  const struct {
    std::string_view name;
    SyncOperation record;
    SyncStatus reported;
  } cases[] = {
      {"running and alive", earlier_record(SyncStatus::kRunning, rsync.pid()), SyncStatus::kRunning},
      {"resumed and alive", earlier_record(SyncStatus::kResumed, rsync.pid()), SyncStatus::kResumed},
      {"running without a pid", earlier_record(SyncStatus::kRunning, std::nullopt), SyncStatus::kRunning},
      // Gone, and its log has no closing summary: it stopped half-way.
      {"running, gone", earlier_record(SyncStatus::kRunning, 0), SyncStatus::kPaused},
      // Its pid now another program's: gone all the same.
      {"running, pid now another program's", earlier_record(SyncStatus::kRunning, stranger), SyncStatus::kPaused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_store(c.record);
    const std::string before = testing::read_test_file(store());
    Result<SyncProgress> polled = sync_check_progress(seams(file_system));
    ASSERT_OK(polled);
    EXPECT_EQ(polled->status, c.reported);
    EXPECT_EQ(polled->files_transferred, 1u);
    EXPECT_EQ(polled->current_file, "a.mp3");
    // Polling never rewrites the record, even when it reports a gone sync as paused.
    EXPECT_EQ(testing::read_test_file(store()), before);
  }
  // Each file-system call made by the polls is a read: stat, open, read or read-file.
  for (const fs::FsCall& call : file_system.calls()) {
    EXPECT_TRUE(call.op == fs::FsOp::kStat || call.op == fs::FsOp::kOpen || call.op == fs::FsOp::kRead ||
                call.op == fs::FsOp::kReadFile)
        << fs::fs_op_name(call.op);
  }

  std::filesystem::remove(data() / "sync_logs" / "sync_0badc0de.log");
  // Without a log, the counts are zero and current_file is empty, not an error.
  const SyncProgress without_log = progress();
  EXPECT_EQ(without_log.files_transferred, 0u);
  EXPECT_EQ(without_log.current_file, "");
}

// A recorded rsync of an earlier version that is gone, with no status file:
// its log tells.
TEST_F(SyncRunnerTest, AGoneSyncWithoutAStatusFileIsJudgedByHowItsLogEnds) {
  // rsync's closing summary: the "sent … received …" and "total size is …" lines.
  const std::string summary =
      "sending incremental file list\na.mp3\n\nsent 8.21M bytes  received 54 bytes  5.47M bytes/sec\n"
      "total size is 8.20M  speedup is 1.00\n";
  const std::string error_line = "rsync error: some files/attrs were not transferred (see previous errors) (code 23)";
  const std::string entry_line = "rsync: [sender] opendir \"/media/A/Locked\" failed: Permission denied (13)";
  // kAsFailed leaves the store untouched. kAsInterrupted stores a running record as paused, but
  // does not offer a resumed record at all.
  enum class Offered { kAsStored, kAsFailed, kAsInterrupted };
  // error_lines holds, in log order, the entry line before the summary and the error line after
  // it. A warning after the summary still counts as completed.
  const struct {
    std::string_view name;
    std::optional<std::string> log;  // none: no log file at all
    SyncStatus polled;
    std::vector<std::string> error_lines;
    Offered offered;  // interrupted: paused (running) or not offered (resumed)
  } cases[] = {
      {"the closing summary", summary, SyncStatus::kCompleted, {}, Offered::kAsStored},
      {"a warning after the summary",
       summary + "rsync warning: some files vanished (code 24)\n",
       SyncStatus::kCompleted,
       {},
       Offered::kAsStored},
      {"an error after the summary",
       entry_line + "\n" + summary + error_line + "\n",
       SyncStatus::kFailed,
       {entry_line, error_line},
       Offered::kAsFailed},
      {"no summary",
       std::string("sending incremental file list\na.mp3\n\r   12.09M   5%   11.52MB/s    0:00:16"),
       SyncStatus::kPaused,
       {},
       Offered::kAsInterrupted},
      // Folders named like the summary's lines, listed last before rsync was killed.
      {"folders named like the summary",
       std::string("sending incremental file list\n./\nsent 1 bytes  received 2 bytes  3 bytes/sec/\n"
                   "total size is 4  speedup is 1.00/\n"),
       SyncStatus::kPaused,
       {},
       Offered::kAsInterrupted},
      {"no log", std::nullopt, SyncStatus::kCompleted, {}, Offered::kAsInterrupted},
  };
  // Without a log, polling reports completed while resumable treats the sync as interrupted.
  // Summary-like lines ending in "/" are folder entries, not a summary.
  const std::filesystem::path log = data() / "sync_logs" / "sync_0badc0de.log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(log);
    if (c.log) testing::write_test_file(log, *c.log);
    // Each log is tried under a running and a resumed record with pid 0, which counts as gone.
    for (const SyncStatus status : {SyncStatus::kRunning, SyncStatus::kResumed}) {
      SCOPED_TRACE(json::write_compact(status));
      const SyncOperation record = earlier_record(status, 0);
      write_store(record);
      const SyncProgress polled = progress();
      EXPECT_EQ(polled.status, c.polled);
      // error_line_count matches the number of lines kept.
      EXPECT_EQ(polled.error_lines, c.error_lines);
      EXPECT_EQ(polled.error_line_count, c.error_lines.size());

      const std::optional<SyncOperation> found = resumable();
      switch (c.offered) {
        case Offered::kAsStored:
          EXPECT_EQ(found, record);
          break;
        case Offered::kAsFailed:
          EXPECT_EQ(found, as_failed(record));
          EXPECT_EQ(stored(), record);
          break;
        case Offered::kAsInterrupted:
          if (status == SyncStatus::kRunning) {
            EXPECT_EQ(found, as_paused(record));
            EXPECT_EQ(stored(), as_paused(record));
          } else {
            EXPECT_EQ(found, std::nullopt);
          }
          break;
      }
    }
  }
}

// The application of an earlier version was closed while rsync copied, and
// rsync ended with no one to reap it: started here as that version started
// it, with no waiting parent, it stays a zombie of this test until the end,
// as an orphan does where nothing reaps orphans. A later run asks.
TEST_F(SyncRunnerTest, ASyncOfAnEarlierVersionThatEndedWhileNoApplicationWatchedIsReportedByItsLog) {
  // A copied run is polled as completed and offered as stored with kRunning. A run whose source is
  // gone is both polled and offered as failed.
  const struct {
    std::string_view name;
    bool source_exists;
    SyncStatus polled;
    SyncStatus offered;
  } cases[] = {
      {"copied", true, SyncStatus::kCompleted, SyncStatus::kRunning},
      // rsync ends its summary with "rsync error: … (code 23)".
      {"the source is gone", false, SyncStatus::kFailed, SyncStatus::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is rebuilt for each case, and the second case leaves it absent.
    const std::filesystem::path source = temp_.path() / "unwatched";
    std::filesystem::remove_all(source);
    if (c.source_exists) testing::write_test_file(source / "a.mp3", "first song");
    const std::filesystem::path destination = temp_.path() / "unwatched copy";

    SyncOperation record = earlier_record(SyncStatus::kRunning, std::nullopt);
    // Creates the log empty so that the open below succeeds.
    testing::write_test_file(record.log_path, "");
    fs::File log(::open(record.log_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    // A second descriptor on the same log, so output and errors share one file.
    fs::File error_log(::fcntl(log.fd(), F_DUPFD_CLOEXEC, 0));
    // Started directly, not through the runner, so no child tracker knows it and no status file is
    // written.
    Result<pid_t> pid = process::start_detached(
        {"nohup", "rsync", "-avh", "--progress", "--", source.string() + "/", destination.string()}, log, error_log,
        rsync_environment());
    ASSERT_OK(pid);
    record.pid = static_cast<std::uint32_t>(*pid);
    write_store(record);
    siginfo_t info{};
    // WNOWAIT waits for rsync to exit but leaves it unreaped, as a zombie.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(*pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(::kill(*pid, 0), 0);  // a zombie, which answers kill -0

    // A fresh tracker knows nothing of this child.
    RsyncChildren fresh;
    const SyncSeams unwatched{fs::PosixFileSystem::instance(), clock_, fresh, nullptr};
    EXPECT_EQ(progress_by(unwatched).status, c.polled);
    const std::optional<SyncOperation> found = resumable_by(unwatched);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->status, c.offered);
    // Neither polling nor resumable rewrites the record.
    EXPECT_EQ(stored(), record);

    int status = 0;
    // Reaps the zombie before the next case.
    EXPECT_EQ(::waitpid(*pid, &status, 0), *pid);
  }
  // The copy made in the first case remains; the second case's rsync has no source to copy.
  EXPECT_EQ(testing::read_test_file(temp_.path() / "unwatched copy" / "a.mp3"), "first song");
}

// A destination inside the source is refused for relative and absolute paths alike, and the error
// repeats the destination as it was given.
TEST_F(SyncRunnerTest, ADestinationInsideItsSourceIsRefusedByStartAndResume) {
  const std::filesystem::path source = make_source("small");
  const std::string inside = (source / "backup").string();
  {
    ScopedWorkingFolder here(temp_.path());
    EXPECT_ERR(start_rsync(seams(), "small", "small/backup"), "The destination lies inside the source: small/backup");
  }
  EXPECT_ERR(start_rsync(seams(), source.string(), inside), "The destination lies inside the source: " + inside);

  // A pair recorded before the refusal existed is not started again either.
  SyncOperation earlier = earlier_record(SyncStatus::kPaused, std::nullopt);
  earlier.source = source.string();
  earlier.destination = inside;
  write_store(earlier);
  EXPECT_ERR(sync_resume(seams()), "The destination lies inside the source: " + inside);
  EXPECT_TRUE(started_argv().empty());
  // Nothing is created at the inner path.
  EXPECT_FALSE(std::filesystem::exists(inside));
  EXPECT_EQ(stored(), earlier);
}

// Clearing with no record succeeds. After a sync, clearing deletes the record file but keeps the
// log.
TEST_F(SyncRunnerTest, ClearRemovesTheRecordOnly) {
  ASSERT_OK(sync_clear_state(fs::PosixFileSystem::instance()));
  const SyncOperation started = sync_to_end(make_source().string(), (temp_.path() / "out").string());
  ASSERT_OK(sync_clear_state(fs::PosixFileSystem::instance()));
  EXPECT_FALSE(std::filesystem::exists(store()));
  EXPECT_TRUE(std::filesystem::is_regular_file(started.log_path));
  // With the record gone, progress has nothing to report.
  EXPECT_ERR(sync_check_progress(seams()), "No active sync operation");

  // A folder at the record's path cannot be removed as a file, so clearing fails with EISDIR.
  testing::write_test_file(store() / "inside", "");
  EXPECT_ERR(sync_clear_state(fs::PosixFileSystem::instance()),
             "Failed to clear sync state: Is a directory (os error 21)");
}

}  // namespace
}  // namespace velmaris::sync
