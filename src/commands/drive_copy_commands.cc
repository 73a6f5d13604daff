/*
 * Binds the drive cloning, merging, clone validation and sync package commands to the sync
 * functions, using the POSIX file system. Only the destination of a clone or merge and the output
 * path of a package must be absolute. Sources, validation paths and scan ids are passed through as
 * given.
 */
#include <string>
#include <vector>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "sync/clone_validation.h"
#include "sync/drive_copy.h"
#include "sync/sync_package.h"

namespace velmaris::commands {

void register_drive_copy_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::clone_drive>(
      [](const std::string& source, const std::string& destination, bool skip_existing) -> Result<CloneResult> {
        if (Status absolute = require_absolute(destination); !absolute) return Err(std::move(absolute.error()));
        return sync::clone_drive(fs::PosixFileSystem::instance(), source, destination, skip_existing);
      });
  // Every source is passed on unchecked, and only the single destination is tested.
  registry.bind<ipc::command::merge_drives>([](const std::vector<std::string>& sources, const std::string& destination,
                                               bool skip_duplicates) -> Result<MergeResult> {
    if (Status absolute = require_absolute(destination); !absolute) return Err(std::move(absolute.error()));
    return sync::merge_drives(fs::PosixFileSystem::instance(), sources, destination, skip_duplicates);
  });
  registry.bind<ipc::command::validate_clone>(
      [](const std::string& source_path, const std::string& clone_path) -> Result<CloneValidation> {
        return sync::validate_clone(fs::PosixFileSystem::instance(), source_path, clone_path);
      });
  registry.bind<ipc::command::preview_sync_package>(
      [](const std::string& source_scan_id, const std::string& source_drive_name, const std::string& target_scan_id,
         const std::string& target_drive_name) -> Result<SyncPackagePreview> {
        // Previewing is given no file system argument, unlike the build below.
        return sync::diff_sync_package(source_scan_id, source_drive_name, target_scan_id, target_drive_name);
      });
  registry.bind<ipc::command::build_sync_package>(
      [](const std::string& source_scan_id, const std::string& source_drive_name, const std::string& source_drive_path,
         const std::string& target_scan_id, const std::string& target_drive_name,
         const std::string& output_path) -> Result<SyncPackageResult> {
        if (Status absolute = require_absolute(output_path); !absolute) return Err(std::move(absolute.error()));
        // Being static, the clock is created on the first package build and reused by every later
        // one.
        static const SystemClock clock;
        // The six strings fill PackageRequest in its field order: source scan id, drive name and
        // path, then target scan id and drive name, then the output path.
        return sync::build_sync_package(fs::PosixFileSystem::instance(), clock,
                                        sync::PackageRequest{source_scan_id, source_drive_name, source_drive_path,
                                                             target_scan_id, target_drive_name, output_path});
      });
}

}  // namespace velmaris::commands
