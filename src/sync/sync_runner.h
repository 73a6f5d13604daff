#pragma once

// Syncs through a detached rsync: starting one (and recording it in the
// sync store), starting the recorded one again, finding an interrupted one,
// and forgetting the record.
//
// A sync runs `nohup rsync -8 -avh --progress -- {source}/ {destination}` in
// a session of its own under a waiting parent (exit_status_keeper.h), its
// output in `sync_logs/sync_{id prefix}.log` in the data folder and how rsync
// ended, once it has, in `sync_logs/sync_{id prefix}.status` beside it. "-8"
// has rsync write names in its messages as they are ("Café", not
// "Caf\#303\#251"). A sync outlives the application; within one run the
// application reaps its waiting parent (RsyncChildren), and any later run
// reads how it ended from the status file. Nothing here ever stops a sync
// that was reported started, touches the files being copied, or removes a
// log.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file.h"
#include "core/fs/file_system.h"
#include "core/process/child_environment.h"
#include "core/result.h"
#include "sync/rsync_children.h"
#include "sync/sync_state.h"

namespace velmaris::sync {

// How a detached child is started under a waiting parent that writes its end
// to the status file: process::start_detached_keeping_status, or a test's
// wrapper around it.
using DetachedStarter =
    std::function<Result<pid_t>(const std::vector<std::string>& argv, const fs::File& output, const fs::File& error,
                                const process::EnvironmentOverrides& environment,
                                const std::filesystem::path& status_file)>;

// What a sync works through. REQUIRES: each outlives the calls it is used in.
struct SyncSeams {
  fs::FileSystem& file_system;
  const Clock& clock;
  RsyncChildren& children;
  DetachedStarter start_detached;
};

// The real seams: the real file system, the system clock, the application's
// RsyncChildren and process::start_detached_keeping_status.
SyncSeams real_sync_seams();

// Starts syncing `source` onto `destination` and records the new operation
// (status `running`) in the sync store, replacing an earlier record whose
// sync has ended (completed, failed, interrupted), has no pid, or cannot be
// read. Holds the record's lock (lock_sync_state) from its read through the
// save, so two starts, of one process or of two, never both start. Steps
// and their failures:
//   1. a source and destination that overlap are refused (check_no_overlap):
//      "The destination lies inside the source: {destination}" (the source
//      folder itself too), "The source lies inside the destination: {source}"
//   2. rsync is looked up on PATH: "Failed to start sync process: No such
//      file or directory (os error 2)" when it is missing
//   (a start refused by 1 or 2 writes nothing at all: not even the data
//   folder or the lock file)
//   3. the record's lock (the data folder is made for it first):
//      "Failed to write sync state: {}", or kSyncRecordBusy when another
//      action held it for all of machine_lock_wait(); a recorded sync
//      whose rsync still runs (judge_sync_end) is refused, starting nothing
//      and leaving the record as it is: "A sync is already running:
//      {source} → {destination}" (the recorded pair as recorded)
//   4. the destination's parent folder is created with its missing parents
//      (not the destination itself; rsync makes it):
//      "Failed to create destination directory: {}"
//   5. `sync_logs` is created (a failure shows in step 6); the log
//      `sync_logs/sync_{first 8 characters of the id}.log` is created or
//      truncated: "Failed to create sync log: {}"; a second descriptor of
//      the same open file: "Failed to clone sync log handle: {}"; a status
//      file of that name left by an earlier sync is removed
//   6. `nohup` is started detached under its waiting parent (both streams on
//      the log, rsync_environment() set): "Failed to start sync process: {}";
//      the record's `pid` is the waiting parent's, which lives as long as
//      rsync does
//   7. the record is saved: "Failed to write sync state: {}"; the rsync just
//      started is then stopped and reaped first, so a failure leaves nothing
//      copying.
// A failure leaves the earlier record as it was. The paths reach rsync as
// rsync_paths.h makes them; the record keeps them as given.
[[nodiscard]] Result<SyncOperation> start_rsync(const SyncSeams& seams, std::string_view source,
                                                std::string_view destination);

// Starts the recorded sync's source and destination again as a new
// operation (new id, log, process and start time) recorded with status
// `resumed`, whatever the recorded status is, unless the recorded sync's
// rsync still runs (judge_sync_end): that is refused with "A sync is already
// running: {source} → {destination}", starting nothing and leaving the
// record as it is. Holds the record's lock from its read through the save;
// the refusals of start_rsync's steps 1 and 2 are judged on a read before
// the lock too, so that a resume refused by them writes nothing. Fails with
// "Failed to write sync state: {}" or kSyncRecordBusy (the lock, as in
// start_rsync's step 3), the store's read texts, "No interrupted sync found
// to resume" when nothing is recorded, or
// start_rsync's texts (a recorded source and destination that overlap are
// refused too).
[[nodiscard]] Result<SyncOperation> sync_resume(const SyncSeams& seams);

// The recorded sync that the interface may offer to resume, or show as
// failed, or nullopt. A recorded sync with a pid is judged by judge_sync_end
// (sync_end.h): still running, or ended completed, failed or interrupted.
//   - `paused`, or `running` without a pid: as stored;
//   - `running` with a pid: as stored while it runs or when it completed
//     (the next progress poll then reports it completed); a copy with status
//     `failed` when it failed, every time it is asked until the record is
//     replaced or cleared (the store keeps `running`); otherwise (interrupted,
//     or gone with nothing to tell how it ended) the record is saved as
//     `paused` with a null pid, every other field kept, and returned so;
//   - `resumed` with a pid: as stored while it runs or when it completed; a
//     copy with status `failed` when it failed; otherwise nullopt: a resumed
//     sync is never offered to be resumed again;
//   - any other status (`resumed` without a pid among them): nullopt.
// Fails with the store's texts ("Failed to read sync state: {}" also when
// the record's lock cannot be taken; kSyncRecordBusy when another action
// held it for all of machine_lock_wait()). Holds the record's lock
// (lock_sync_state) from reading to writing.
[[nodiscard]] Result<std::optional<SyncOperation>> sync_get_resumable(const SyncSeams& seams);

// Removes the record, under the record's lock; nothing recorded is not an
// error. Leaves the rsync (if it runs) and the logs alone. Fails with
// "Failed to clear sync state: {}" (the removal, or taking the lock), or
// kSyncRecordBusy (the record then stays).
[[nodiscard]] Status sync_clear_state(fs::FileSystem& file_system);

}  // namespace velmaris::sync
