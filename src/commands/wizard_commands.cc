/*
 * Binds the clean-up wizard's commands: a drive survey with an optional speed test, a listing of
 * files of one format, undo of the last action, and the actions that remove junk, delete folders,
 * move loose files, merge similar folders and rename folders. The five actions go through
 * with_seams, which hands each one a WizardSeams made of the real file system, a clock and the
 * activity log path. Undo and all five actions first require an absolute drive_path and return the
 * check's error unchanged. The survey requires it only when a speed test is included, and the
 * format listing never does.
 */
#include <string>
#include <vector>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "drivehealth/drive_system.h"
#include "drivehealth/speed_test.h"
#include "organize/wizard/cleanup_survey.h"
#include "organize/wizard/undo_manifest.h"
#include "organize/wizard/wizard_actions.h"
#include "organize/wizard/wizard_records.h"
#include "profiles/activity_log.h"

namespace velmaris::commands {
namespace {

// The actions on the real file system, clock and activity log.
template <class Action>
auto with_seams(Action action) {
  // A function-local static: it is built once on first use, and its initialisation is thread-safe
  // by the language rules. Each lambda passed in is its own Action type, so each instantiation has
  // its own clock, which makes five across the five action commands.
  static const SystemClock clock;
  // The seams object is a temporary that lives only while action runs, so the action's result must
  // not hold on to it.
  return action(organize::WizardSeams{fs::PosixFileSystem::instance(), clock, profiles::activity_log_path()});
}

}  // namespace

void register_wizard_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::run_wizard_scan>(
      [](const std::string& drive_path, bool include_speed_test) -> Result<WizardScanResult> {
        // The speed test writes its file into the drive; the survey only reads.
        if (include_speed_test) {
          if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
        }
        // The speed test is passed as a callback, and scan_for_cleanup decides whether to call it;
        // the callback is built even when include_speed_test is false.
        const organize::SurveySeams seams{fs::PosixFileSystem::instance(), drivehealth::host_drive_system(),
                                          [](std::string_view path) { return drivehealth::run_speed_test(path); }};
        return organize::scan_for_cleanup(drive_path, include_speed_test, seams);
      });
  registry.bind<ipc::command::wizard_list_format_files>(
      [](const std::string& drive_path, const std::string& extension) -> Result<std::vector<std::string>> {
        // A listing by extension with no path check, no clock and no activity log.
        return organize::list_format_files(fs::PosixFileSystem::instance(), drive_path, extension);
      });
  registry.bind<ipc::command::wizard_undo_last>([](const std::string& drive_path) -> Result<std::string> {
    // Undo calls the file system directly rather than going through with_seams, so it is given no
    // clock or activity log path.
    if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
    return organize::wizard_undo_last(fs::PosixFileSystem::instance(), drive_path);
  });
  registry.bind<ipc::command::wizard_remove_junk>(
      [](const std::string& drive_path, const std::vector<std::string>& paths) -> Result<WizardActionResult> {
        if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
        // Capturing by reference is sound here because with_seams runs the lambda at once, while
        // drive_path and paths are still alive.
        return with_seams([&](const auto& seams) { return organize::wizard_remove_junk(seams, drive_path, paths); });
      });
  registry.bind<ipc::command::wizard_delete_folders>(
      [](const std::string& drive_path, const std::vector<std::string>& paths) -> Result<WizardActionResult> {
        if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
        return with_seams([&](const auto& seams) { return organize::wizard_delete_folders(seams, drive_path, paths); });
      });
  registry.bind<ipc::command::wizard_move_loose_files>(
      [](const std::string& drive_path, const std::vector<LooseFile>& files) -> Result<WizardActionResult> {
        if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
        return with_seams(
            [&](const auto& seams) { return organize::wizard_move_loose_files(seams, drive_path, files); });
      });
  registry.bind<ipc::command::wizard_merge_similar>([](const std::string& drive_path,
                                                       const std::vector<std::string>& folder_paths,
                                                       const std::string& target_name) -> Result<WizardActionResult> {
    // Only drive_path is checked; folder_paths and target_name go on to wizard_merge_similar with
    // no check here.
    if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
    return with_seams([&](const auto& seams) {
      return organize::wizard_merge_similar(seams, drive_path, folder_paths, target_name);
    });
  });
  registry.bind<ipc::command::wizard_rename_folder>([](const std::string& drive_path, const std::string& old_path,
                                                       const std::string& new_name) -> Result<std::string> {
    // Only drive_path is checked; old_path reaches rename_or_merge_folder with no check here.
    if (Status absolute = require_absolute(drive_path); !absolute) return Err(std::move(absolute.error()));
    return with_seams(
        [&](const auto& seams) { return organize::rename_or_merge_folder(seams, drive_path, old_path, new_name); });
  });
}

}  // namespace velmaris::commands
