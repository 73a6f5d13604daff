#include "sync/sync_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "core/data_dir.h"
#include "core/fs/posix_file_system.h"
#include "core/os_error.h"
#include "core/process/detached_process.h"
#include "core/process/exit_status_keeper.h"
#include "core/time_format.h"
#include "core/uuid.h"
#include "sync/destination_inside_source.h"
#include "sync/rsync_paths.h"
#include "sync/sync_end.h"

namespace velmaris::sync {
namespace {

constexpr std::string_view kRsync = "rsync";

// The folder the destination goes into: the destination without its last
// component (trailing slashes ignored); empty for the root, a bare name or
// the empty path.
std::filesystem::path destination_parent(const std::string& destination) {
  std::string_view text = destination;
  while (text.size() > 1 && text.ends_with('/')) text.remove_suffix(1);
  return std::filesystem::path(text).parent_path();
}

// The refusals that need no record, made before the data folder or the
// record's lock file is: a start refused so writes nothing.
Status check_startable(const SyncSeams& seams, std::string_view source, std::string_view destination) {
  if (Status outside = check_no_overlap(seams.file_system, source, destination); !outside) return outside;
  // nohup would start without rsync and end at once, which would read as a
  // sync that completed.
  if (!process::program_on_path(kRsync)) return Err("Failed to start sync process: {}", os_error_text(ENOENT));
  return Ok();
}

// The record's lock, for a start or a resume. The data folder is made first
// (a start makes its `sync_logs` anyway), so that the lock file can be.
Result<MachineLock> lock_for_start(const SyncSeams& seams) {
  (void)seams.file_system.create_folders(data_dir());
  return lock_sync_state("Failed to write sync state");
}

// Refuses to replace the record of a sync whose rsync still runs: it would
// go on unrecorded (its end never shown, never resumable), and a resume
// would start a second rsync on the same pair. A record without a pid tells
// no process to look at, and is replaced.
Status refuse_while_running(const SyncSeams& seams, const SyncOperation& recorded) {
  if (recorded.pid && judge_sync_end(seams, recorded) == SyncEnd::kRunning) {
    return Err("A sync is already running: {} → {}", recorded.source, recorded.destination);
  }
  return Ok();
}

// The record a resume starts again: "No interrupted sync found to resume"
// when nothing is recorded, or the store's read texts.
Result<SyncOperation> recorded_to_resume(fs::FileSystem& file_system) {
  Result<std::optional<SyncOperation>> recorded = load_sync_state(file_system);
  if (!recorded) return Err(std::move(recorded.error()));
  if (!recorded->has_value()) return Err("No interrupted sync found to resume");
  return std::move(**recorded);
}

// Starts a sync and records it. REQUIRES: the caller holds lock_sync_state()
// and check_startable(source, destination) passed.
Result<SyncOperation> start_locked(const SyncSeams& seams, std::string_view source, std::string_view destination,
                                   SyncStatus status) {
  const std::string source_argument = rsync_source_argument(source);
  const std::string destination_argument = rsync_path_argument(destination);

  const std::filesystem::path parent = destination_parent(destination_argument);
  if (!parent.empty() && parent != destination_argument) {
    if (auto created = seams.file_system.create_folders(parent); !created) {
      return Err("Failed to create destination directory: {}", created.error().text);
    }
  }

  SyncOperation operation;
  operation.id = new_uuid_v4();
  const std::filesystem::path logs = data_dir() / "sync_logs";
  (void)seams.file_system.create_folders(logs);
  const std::string log_name = "sync_" + operation.id.substr(0, 8);
  const std::filesystem::path log_path = logs / (log_name + ".log");
  const std::filesystem::path status_path = logs / (log_name + ".status");
  operation.started_at = format_rfc3339_local(seams.clock.now());

  fs::FsResult<fs::File> log = seams.file_system.open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (!log) return Err("Failed to create sync log: {}", log.error().text);
  fs::File error_log(::fcntl(log->fd(), F_DUPFD_CLOEXEC, 0));
  if (!error_log.is_open()) return Err("Failed to clone sync log handle: {}", os_error_text(errno));
  // An earlier sync whose id began alike: its end is not this one's.
  (void)seams.file_system.unlink(status_path);

  Result<pid_t> pid = seams.start_detached({"nohup", std::string(kRsync), "-8", "-avh", "--progress", "--",
                                            source_argument, destination_argument},
                                           *log, error_log, rsync_environment(), status_path);
  if (!pid) return Err("Failed to start sync process: {}", pid.error());
  seams.children.adopt(operation.id, *pid);

  operation.source = std::string(source);
  operation.destination = std::string(destination);
  operation.status = status;
  operation.pid = static_cast<std::uint32_t>(*pid);
  operation.log_path = log_path.string();
  operation.exit_status_path = status_path.string();

  if (Status saved = save_sync_state_locked(seams.file_system, operation); !saved) {
    seams.children.stop(operation.id, *pid);
    return Err(std::move(saved.error()));
  }
  return operation;
}

}  // namespace

SyncSeams real_sync_seams() {
  static const SystemClock clock;
  return SyncSeams{fs::PosixFileSystem::instance(), clock, RsyncChildren::instance(),
                   process::start_detached_keeping_status};
}

Result<SyncOperation> start_rsync(const SyncSeams& seams, std::string_view source, std::string_view destination) {
  if (Status startable = check_startable(seams, source, destination); !startable) {
    return Err(std::move(startable.error()));
  }
  Result<MachineLock> lock = lock_for_start(seams);
  if (!lock) return Err(std::move(lock.error()));
  // A record that cannot be read is replaced: with a clear, a start is the
  // user's way past it.
  if (Result<std::optional<SyncOperation>> recorded = load_sync_state(seams.file_system); recorded && *recorded) {
    if (Status free = refuse_while_running(seams, **recorded); !free) return Err(std::move(free.error()));
  }
  return start_locked(seams, source, destination, SyncStatus::kRunning);
}

Result<SyncOperation> sync_resume(const SyncSeams& seams) {
  // A first read without the lock (the record is replaced whole, so it reads
  // whole), for the refusals that need no lock: a resume refused so writes
  // nothing. Read again under the lock, which decides.
  Result<SyncOperation> checked = recorded_to_resume(seams.file_system);
  if (!checked) return Err(std::move(checked.error()));
  if (Status startable = check_startable(seams, checked->source, checked->destination); !startable) {
    return Err(std::move(startable.error()));
  }
  Result<MachineLock> lock = lock_for_start(seams);
  if (!lock) return Err(std::move(lock.error()));
  Result<SyncOperation> recorded = recorded_to_resume(seams.file_system);
  if (!recorded) return Err(std::move(recorded.error()));
  if (Status free = refuse_while_running(seams, *recorded); !free) return Err(std::move(free.error()));
  if (recorded->source != checked->source || recorded->destination != checked->destination) {
    // Replaced in between by a sync that has ended since.
    if (Status startable = check_startable(seams, recorded->source, recorded->destination); !startable) {
      return Err(std::move(startable.error()));
    }
  }
  // Recorded once, as resumed: a failed save stops the new rsync and leaves
  // the earlier record as it was.
  return start_locked(seams, recorded->source, recorded->destination, SyncStatus::kResumed);
}

Result<std::optional<SyncOperation>> sync_get_resumable(const SyncSeams& seams) {
  // Nothing recorded (nor, it may be, a data folder to lock in).
  if (!seams.file_system.lstat(sync_state_path())) return std::optional<SyncOperation>();
  Result<MachineLock> lock = lock_sync_state("Failed to read sync state");
  if (!lock) return Err(std::move(lock.error()));
  Result<std::optional<SyncOperation>> recorded = load_sync_state(seams.file_system);
  if (!recorded) return Err(std::move(recorded.error()));
  if (!recorded->has_value()) return std::optional<SyncOperation>();
  SyncOperation operation = std::move(**recorded);
  switch (operation.status) {
    case SyncStatus::kPaused:
      return std::optional<SyncOperation>(std::move(operation));
    case SyncStatus::kRunning:
      if (!operation.pid) return std::optional<SyncOperation>(std::move(operation));
      break;
    case SyncStatus::kResumed:
      if (!operation.pid) return std::optional<SyncOperation>();
      break;
    default:
      return std::optional<SyncOperation>();
  }
  switch (judge_sync_end(seams, operation)) {
    case SyncEnd::kRunning:
    case SyncEnd::kCompleted:
      // The interface shows it as it is, and its next poll how it ended.
      return std::optional<SyncOperation>(std::move(operation));
    case SyncEnd::kFailed:
      // Shown as failed, with Resume, until the user resumes or dismisses it.
      operation.status = SyncStatus::kFailed;
      return std::optional<SyncOperation>(std::move(operation));
    case SyncEnd::kInterrupted:
    case SyncEnd::kUnknown:
      break;
  }
  if (operation.status == SyncStatus::kResumed) return std::optional<SyncOperation>();
  operation.status = SyncStatus::kPaused;
  operation.pid.reset();
  if (Status saved = save_sync_state_locked(seams.file_system, operation); !saved) return Err(std::move(saved.error()));
  return std::optional<SyncOperation>(std::move(operation));
}

Status sync_clear_state(fs::FileSystem& file_system) {
  const std::filesystem::path store = sync_state_path();
  if (!file_system.lstat(store)) return Ok();
  Result<MachineLock> lock = lock_sync_state("Failed to clear sync state");
  if (!lock) return Err(std::move(lock.error()));
  if (!file_system.lstat(store)) return Ok();
  if (auto removed = file_system.unlink(store); !removed && removed.error_code() != ENOENT) {
    return Err("Failed to clear sync state: {}", removed.error().text);
  }
  return Ok();
}

}  // namespace velmaris::sync
