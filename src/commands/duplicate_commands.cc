/*
 * Binds the missing file, name duplicate, cross-drive duplicate, content duplicate and move
 * commands to the dedup functions. Missing file detection, content duplicates and moves are given
 * the POSIX file system, while name and cross-drive duplicates are not. Only the move checks its
 * paths.
 */
#include <string>
#include <utility>
#include <vector>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/fs/posix_file_system.h"
#include "dedup/content_duplicates.h"
#include "dedup/cross_drive_duplicates.h"
#include "dedup/missing_files.h"
#include "dedup/move_duplicates.h"
#include "dedup/name_duplicates.h"

namespace velmaris::commands {
namespace {

fs::FileSystem& real_file_system() { return fs::PosixFileSystem::instance(); }

}  // namespace

void register_duplicate_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::detect_missing_files>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<MissingFilesReport> {
        return dedup::detect_missing_files(real_file_system(), scan_id, drive_name);
      });
  registry.bind<ipc::command::find_duplicates>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<std::vector<NameDuplicateGroup>> {
        return dedup::find_duplicates(scan_id, drive_name);
      });
  // Takes no arguments from the caller.
  registry.bind<ipc::command::find_cross_drive_duplicates>(
      []() -> Result<std::vector<CrossDriveDuplicate>> { return dedup::find_cross_drive_duplicates(); });
  registry.bind<ipc::command::find_content_duplicates>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<ContentDuplicateReport> {
        return dedup::find_content_duplicates(real_file_system(), scan_id, drive_name);
      });
  registry.bind<ipc::command::move_duplicate_files>(
      [](const ipc::StringPairList& moves) -> Result<DuplicateMoveResult> {
        using Move = ipc::StringPairList::value_type;
        // Pairs are checked in order, each pair first then second, so [("/a","b"),("/c","/d")]
        // fails on "b" and no move is made.
        if (Status absolute = require_all_absolute(moves, &Move::first, &Move::second); !absolute) {
          return Err(std::move(absolute.error()));
        }
        return dedup::move_duplicate_files(real_file_system(), moves);
      });
}

}  // namespace velmaris::commands
