/*
 * Binds the VirtualDJ check, the broken-path scan and the path repair. Each call looks up the
 * user's VirtualDJ folder under the home folder again through user_folder() and hands it, with the
 * real file system, to the virtualdj function. Only the repair checks that drive_path is absolute.
 */
#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/data_dir.h"
#include "core/fs/posix_file_system.h"
#include "virtualdj/broken_paths.h"
#include "virtualdj/database_file.h"
#include "virtualdj/path_repair.h"
#include "virtualdj/virtualdj_check.h"

namespace velmaris::commands {
namespace {

fs::FileSystem& real_file_system() { return fs::PosixFileSystem::instance(); }

// The optional is passed on as it comes, so an absent folder is left to the virtualdj functions to
// handle.
std::optional<std::filesystem::path> user_folder() { return virtualdj::user_virtualdj_folder(user_home_dir()); }

}  // namespace

void register_virtualdj_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::check_virtualdj>([](const std::string& drive_path) -> Result<VirtualDjCheck> {
    return virtualdj::check_virtualdj(real_file_system(), drive_path, user_folder());
  });
  registry.bind<ipc::command::scan_virtualdj_broken_paths>(
      [](const std::string& drive_path) -> Result<BrokenPathsReport> {
        return virtualdj::scan_virtualdj_broken_paths(real_file_system(), drive_path, user_folder());
      });
  registry.bind<ipc::command::fix_virtualdj_paths>(
      [](const std::string& drive_path, const std::vector<PathMapping>& mappings) -> Result<PathFixResult> {
        if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
        return virtualdj::fix_virtualdj_paths(real_file_system(), drive_path, mappings, user_folder());
      });
}

}  // namespace velmaris::commands
