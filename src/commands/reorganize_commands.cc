/*
 * Binds the reorganization commands: planning, simulation and phased execution of a plan, folder
 * templates, file moves, flattening, empty-folder and metadata clean-up, and small-file and
 * filename queries. Execution, template application, both kinds of move, flattening, empty-folder
 * deletion and metadata cleaning first check that their paths are absolute and return the check's
 * error unchanged, before the organize function runs. Planning, simulation, the flatten preview,
 * small-file search and filename listing skip the check. Plans travel through the caller:
 * generate_reorg_plan returns a ReorgPlan, which simulate_reorg and execute_reorg_phase take back.
 */
#include <string>
#include <vector>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/fs/posix_file_system.h"
#include "organize/reorg/file_moves.h"
#include "organize/reorg/flatten.h"
#include "organize/reorg/folder_cleanup.h"
#include "organize/reorg/folder_templates.h"
#include "organize/reorg/reorg_execution.h"
#include "organize/reorg/reorg_planning.h"
#include "organize/reorg/small_files.h"

namespace velmaris::commands {
namespace {

// The POSIX file system singleton that every handler here needing a file system is given.
fs::FileSystem& disk() { return fs::PosixFileSystem::instance(); }

}  // namespace

void register_reorganize_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::generate_reorg_plan>(
      [](const std::string& scan_id, const std::string& drive_name,
         const std::vector<std::string>& excluded_folders) -> Result<ReorgPlan> {
        // excluded_folders goes to the planner unchanged, together with the real disk.
        return organize::generate_reorg_plan(disk(), scan_id, drive_name, excluded_folders);
      });
  registry.bind<ipc::command::simulate_reorg>(
      [](const ReorgPlan& plan) -> Result<ReorgSimulation> { return organize::simulate_reorg(plan); });
  registry.bind<ipc::command::execute_reorg_phase>(
      [](const ReorgPlan& plan, json::Usize phase_index) -> Result<PhaseResult> {
        // The handler gets no separate drive path, so the check runs on the plan's own drive_path;
        // phase_index arrives as a JSON size and is unwrapped with .value.
        if (Status absolute = require_absolute(plan.drive_path); !absolute) return Err(std::move(absolute.error()));
        return organize::execute_reorg_phase(disk(), plan, phase_index.value);
      });
  // The templates are built in, so no scan or file system is needed.
  registry.bind<ipc::command::get_folder_templates>(
      []() -> Result<std::vector<FolderTemplate>> { return organize::builtin_folder_templates(); });
  registry.bind<ipc::command::apply_folder_template>([](const std::string& scan_id, const std::string& drive_name,
                                                        const std::string& drive_path,
                                                        const std::string& template_id) -> Result<TemplateResult> {
    if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
    return organize::apply_folder_template(disk(), scan_id, drive_name, drive_path, template_id);
  });
  registry.bind<ipc::command::bulk_move_files>([](const std::vector<MoveRequest>& moves) -> Result<BulkMoveResult> {
    // The check covers both the source_path and the destination_folder of each request; when it
    // fails, bulk_move_files is not called and no move is attempted.
    if (Status absolute = require_all_absolute(moves, &MoveRequest::source_path, &MoveRequest::destination_folder);
        !absolute) {
      return Err(std::move(absolute.error()));
    }
    return organize::bulk_move_files(disk(), moves);
  });
  registry.bind<ipc::command::move_scattered_files>([](const std::vector<FileMove>& moves) -> Result<BatchResult> {
    // Same check as for bulk_move_files, applied to FileMove's two path members.
    if (Status absolute = require_all_absolute(moves, &FileMove::source_path, &FileMove::destination_folder);
        !absolute) {
      return Err(std::move(absolute.error()));
    }
    return organize::move_scattered_files(disk(), moves);
  });
  registry.bind<ipc::command::flatten_folder>([](const std::string& folder_path) -> Result<FlattenResult> {
    if (Status absolute = require_absolute(folder_path); !absolute) return Err(std::move(absolute.error()));
    return organize::flatten_folder(disk(), folder_path);
  });
  // The preview skips the absolute-path check that flatten_folder makes, so a relative path
  // reaches flatten_folder_preview unchanged.
  registry.bind<ipc::command::flatten_folder_preview>([](const std::string& folder_path) -> Result<FlattenPreview> {
    return organize::flatten_folder_preview(disk(), folder_path);
  });
  registry.bind<ipc::command::delete_empty_folders>([](const std::vector<std::string>& paths) -> Result<BatchResult> {
    // This call to require_all_absolute takes the strings themselves, with no member pointers.
    if (Status absolute = require_all_absolute(paths); !absolute) return Err(std::move(absolute.error()));
    return organize::delete_empty_folders(disk(), paths);
  });
  registry.bind<ipc::command::clean_metadata_files>([](const std::string& drive_path) -> Result<BatchResult> {
    if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
    return organize::clean_metadata_files(disk(), drive_path);
  });
  // max_size_mb is forwarded as a double; this handler works from the stored scan and is given no
  // file system.
  registry.bind<ipc::command::find_small_files>(
      [](const std::string& scan_id, const std::string& drive_name, double max_size_mb) -> Result<SmallFilesReport> {
        return organize::find_small_files(scan_id, drive_name, max_size_mb);
      });
  // Lists a folder's file names on the real disk, with no absolute-path check.
  registry.bind<ipc::command::get_folder_filenames>([](const std::string& path) -> Result<std::vector<std::string>> {
    return organize::get_folder_filenames(disk(), path);
  });
}

}  // namespace velmaris::commands
