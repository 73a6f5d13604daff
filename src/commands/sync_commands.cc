/*
 * Binds the sync commands, which start, resume, inspect and clear a sync through
 * sync::real_sync_seams(), plus a dry run built from the POSIX file system and process runner.
 * Only sync_start checks a path: its destination must pass require_absolute, while its source and
 * both dry-run paths go on with no check.
 */
#include <optional>
#include <string>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/fs/posix_file_system.h"
#include "core/process/posix_process_runner.h"
#include "sync/sync_dry_run.h"
#include "sync/sync_progress.h"
#include "sync/sync_runner.h"

namespace velmaris::commands {

void register_sync_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::sync_start>(
      [](const std::string& source, const std::string& destination) -> Result<SyncOperation> {
        if (Status absolute = require_absolute(destination); !absolute) return Err(std::move(absolute.error()));
        return sync::start_rsync(sync::real_sync_seams(), source, destination);
      });
  registry.bind<ipc::command::sync_resume>(
      []() -> Result<SyncOperation> { return sync::sync_resume(sync::real_sync_seams()); });
  // A result holding an empty optional is a success with no resumable operation, kept apart from
  // an error.
  registry.bind<ipc::command::sync_get_resumable>(
      []() -> Result<std::optional<SyncOperation>> { return sync::sync_get_resumable(sync::real_sync_seams()); });
  // Clearing the saved state takes only the file system, not the full sync seams.
  registry.bind<ipc::command::sync_clear_state>(
      []() { return sync::sync_clear_state(fs::PosixFileSystem::instance()); });
  registry.bind<ipc::command::sync_check_progress>(
      []() -> Result<SyncProgress> { return sync::sync_check_progress(sync::real_sync_seams()); });
  registry.bind<ipc::command::sync_dry_run>(
      [](const std::string& source, const std::string& destination) -> Result<SyncDryRun> {
        return sync::sync_dry_run(fs::PosixFileSystem::instance(), process::PosixProcessRunner::instance(), source,
                                  destination);
      });
}

}  // namespace velmaris::commands
