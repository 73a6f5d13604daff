/*
 * Decides how a recorded sync ended. It tries, in order: the waiting parent's status file, whether
 * the sync's pid still runs the sync, the status file once more, and finally the ending of the
 * sync's log.
 */
#include "sync/sync_end.h"

#include <filesystem>
#include <string_view>

#include "core/process/detached_process.h"

namespace velmaris::sync {
namespace {

constexpr std::string_view kRsync = "rsync";
constexpr std::string_view kNohup = "nohup";

}  // namespace

SyncEnd end_by_exit_status(const std::optional<process::ChildEnd>& end) {
  // A missing end, no exit code, or kRsyncStoppedBySignal all count as interrupted; 0 is completed
  // and any other code (e.g. 23) is failed.
  if (!end || !end->exit_code || *end->exit_code == kRsyncStoppedBySignal) return SyncEnd::kInterrupted;
  return *end->exit_code == 0 ? SyncEnd::kCompleted : SyncEnd::kFailed;
}

SyncEnd end_by_log(const LogCount& log) {
  if (!log.found) return SyncEnd::kUnknown;
  switch (log.ending) {
    case LogEnding::kSummary:
      return SyncEnd::kCompleted;
    case LogEnding::kSummaryAndError:
      return SyncEnd::kFailed;
    // A log without its closing summary falls through to interrupted.
    case LogEnding::kUnfinished:
      break;
  }
  return SyncEnd::kInterrupted;
}

bool is_sync_process(const std::vector<std::string>& command_line, const SyncOperation& operation) {
  // With a status file, the pid counts only if its command line names the keeper argument followed
  // by this exact file path.
  if (operation.exit_status_path) {
    return command_line.size() > 2 && command_line[1] == process::kExitStatusKeeperArgument &&
           command_line[2] == *operation.exit_status_path;
  }
  const auto named = [&](std::size_t index, std::string_view name) {
    return command_line.size() > index && std::filesystem::path(command_line[index]).filename() == name;
  };
  // Otherwise, rsync or nohup running rsync is matched by file name, in whatever folder it lies.
  return named(0, kRsync) || (named(0, kNohup) && named(1, kRsync));
}

SyncEnd judge_sync_end(const SyncSeams& seams, const SyncOperation& operation) {
  // The waiting parent writes the file once rsync has ended: the sync is
  // over, whatever holds its pid now.
  if (operation.exit_status_path) {
    if (const std::optional<process::ChildEnd> end =
            process::read_child_end(seams.file_system, *operation.exit_status_path)) {
      return end_by_exit_status(end);
    }
  }
  // runs() goes first: for a child of this run it returns true only while the child still runs, so
  // started() is enough; an earlier run's pid needs its command line checked.
  if (seams.children.runs(operation.id, *operation.pid) &&
      (seams.children.started(operation.id) ||
       is_sync_process(process::process_command_line(*operation.pid), operation))) {
    return SyncEnd::kRunning;
  }
  // Gone: its waiting parent wrote the status file before it exited, if it
  // saw rsync end at all.
  if (operation.exit_status_path) {
    // A status file that is missing or cannot be read gives nullopt, which is judged interrupted.
    return end_by_exit_status(process::read_child_end(seams.file_system, *operation.exit_status_path));
  }
  // Only syncs without a status file reach the log; no log found means unknown.
  return end_by_log(count_log_files(seams.file_system, operation.log_path));
}

}  // namespace velmaris::sync
