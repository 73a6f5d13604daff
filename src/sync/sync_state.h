#pragma once

// The one recorded rsync sync: the SyncOperation record, its SyncStatus, and
// the store that keeps it so that a sync can be polled, found again and
// resumed after the application was closed (its rsync outlives it).
//
// Stored format, `active_sync.json` directly in the data folder: the record
// as one JSON object, pretty-printed with a two-space indent, one key per line
// in declaration order, null for an empty optional, no newline after the
// closing brace:
//
//   {
//     "id": "3f2a9c1e-7b4d-4e8a-9c1f-2d3e4f5a6b7c",
//     "source": "/media/A",
//     "destination": "/media/B/Music",
//     "status": "running",
//     "total_files": null,
//     "files_transferred": 0,
//     "bytes_transferred": 0,
//     "total_bytes": null,
//     "files_skipped": 0,
//     "pid": 4242,
//     "log_path": "/home/dj/.velmaris/sync_logs/sync_3f2a9c1e.log",
//     "started_at": "2026-03-05T21:14:07.123+01:00",
//     "completed_at": null,
//     "error": null,
//     "exit_status_path": "/home/dj/.velmaris/sync_logs/sync_3f2a9c1e.status"
//   }
//
// Reading: undeclared keys are ignored (and gone after the next save); `id`,
// `source`, `destination`, `status`, `files_transferred`, `bytes_transferred`,
// `files_skipped` and `log_path` are required, a missing optional reads as
// null; `status` is one of the seven names below, each count a non-negative
// integer of its width (`pid` u32, the others u64); a repeated key: the later
// value counts. `exit_status_path` is appended to the record's first form: a
// record written before it existed reads with it null.
//
// The file is replaced whole and atomically (store_file.h). Every change
// (a start, a resume, the resumable check's rewrite, a clear) holds the
// record's lock (lock_sync_state) from its read to its write, so that two
// starts, in one process or in two, never both start; a change that cannot
// have the lock within machine_lock_wait() fails with kSyncRecordBusy. The
// lock is flock on `active_sync.lock` beside the record, an empty file made
// on first use and never removed: the record itself is replaced by rename,
// so a lock on it would not last.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/machine_lock.h"
#include "core/result.h"

namespace velmaris {

// What a sync is doing. Written as its lower snake case name. This system
// stores `running` (a start), `resumed` (a resume) and `paused` (a running
// sync found interrupted); `completed` and `failed` are only reported (by the
// progress poll, and `failed` by the resumable check), never stored;
// `pending` and `dry_run` are only accepted when read.
enum class SyncStatus { kPending, kDryRun, kRunning, kPaused, kCompleted, kFailed, kResumed };
VELMARIS_ENUM_NAMED(SyncStatus, (kPending, "pending"), (kDryRun, "dry_run"), (kRunning, "running"), (kPaused, "paused"),
                    (kCompleted, "completed"), (kFailed, "failed"), (kResumed, "resumed"));

// One sync. The counters, `total_files`, `total_bytes`, `completed_at` and
// `error` are never set by this system (0 or null): progress is read afresh
// from the log on every poll.
struct SyncOperation {
  std::string id;           // a random version-4 UUID, new for every start and resume
  std::string source;       // as the caller gave it (without the "/" added for rsync)
  std::string destination;  // as the caller gave it
  SyncStatus status = SyncStatus::kPending;
  std::optional<std::uint64_t> total_files;
  std::uint64_t files_transferred = 0;
  std::uint64_t bytes_transferred = 0;
  std::optional<std::uint64_t> total_bytes;
  std::uint64_t files_skipped = 0;
  std::optional<std::uint32_t> pid;       // the rsync's waiting parent (see sync_runner.h); null once found gone
  std::string log_path;                   // {data folder}/sync_logs/sync_{first 8 characters of id}.log
  std::optional<std::string> started_at;  // local RFC 3339 with the local offset
  std::optional<std::string> completed_at;
  std::optional<std::string> error;
  // Where the waiting parent of the rsync writes how it ended
  // (exit_status_keeper.h): {data folder}/sync_logs/sync_{first 8 characters
  // of id}.status. Null in a record of an earlier version, whose end only its
  // log can tell.
  std::optional<std::string> exit_status_path;

  bool operator==(const SyncOperation&) const = default;
};
VELMARIS_RECORD(SyncOperation, id, source, destination, status, total_files, files_transferred, bytes_transferred,
                total_bytes, files_skipped, pid, log_path, started_at, completed_at, error, exit_status_path);

}  // namespace velmaris

namespace velmaris::sync {

// `active_sync.json` in the data folder. Never fails; touches nothing.
std::filesystem::path sync_state_path();

// `active_sync.lock` in the data folder. Never fails; touches nothing.
std::filesystem::path sync_lock_path();

// What a change of the record answers when another thread or process held
// the record's lock for all of machine_lock_wait(): it then changes nothing.
inline constexpr std::string_view kSyncRecordBusy = "The sync record is busy with another action; try again";

// Takes the record's lock (lock_machine_wide on sync_lock_path(), creating
// the lock file): held by one thread of one process on the machine at a
// time; waits at most machine_lock_wait() for it, then fails with
// kSyncRecordBusy. Not recursive. The data folder is not created: a missing
// one, or a lock file that cannot be opened or created, fails with
// "{failure}: {OS text}", `failure` being the caller's context (e.g. "Failed
// to write sync state").
[[nodiscard]] Result<MachineLock> lock_sync_state(std::string_view failure);

// The recorded sync, or nullopt when nothing exists at sync_state_path() (its
// metadata cannot be read). Fails with
//   "Failed to read sync state: {}"   the file cannot be read (the OS text)
//   "Failed to parse sync state: {}"  it does not read as a SyncOperation by
//                                     the rules above (the reader's text)
// and then leaves the file as it is.
[[nodiscard]] Result<std::optional<SyncOperation>> load_sync_state(fs::FileSystem& file_system);

// Replaces the recorded sync with `operation`, atomically, under the
// record's lock. The data folder is not created: a missing one fails like any
// other write (or taking the lock), "Failed to write sync state: {}" (the OS
// text); a lock held elsewhere fails with kSyncRecordBusy. The old record
// then stays whole.
[[nodiscard]] Status save_sync_state(fs::FileSystem& file_system, const SyncOperation& operation);

// save_sync_state for a caller that already holds lock_sync_state().
[[nodiscard]] Status save_sync_state_locked(fs::FileSystem& file_system, const SyncOperation& operation);

}  // namespace velmaris::sync
