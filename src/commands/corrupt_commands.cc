/*
 * Binds the corrupt file report, deletion, quarantine and quarantine rule commands. Every command
 * that deletes, quarantines or restores a file first requires each given path to be absolute, and
 * returns that error unchanged before any work is done. Quarantine commands build a Quarantine
 * over the data folder's quarantine directory on each call, with a clock made for that call.
 */
#include <string>
#include <vector>

#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/clock.h"
#include "core/fs/posix_file_system.h"
#include "corrupt/corrupt_report.h"
#include "corrupt/file_deletion.h"
#include "corrupt/quarantine.h"
#include "corrupt/quarantine_rules.h"
#include "corrupt/rule_matching.h"

namespace velmaris::commands {
namespace {

fs::FileSystem& real_file_system() { return fs::PosixFileSystem::instance(); }

// The quarantine of the data folder, created when missing.
corrupt::Quarantine data_quarantine(const Clock& clock) {
  // A new Quarantine is made for each command, always over the same folder.
  return corrupt::Quarantine(real_file_system(), corrupt::quarantine_dir(), clock);
}

}  // namespace

void register_corrupt_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::get_corrupt_report>(
      [](const std::string& scan_id, const std::string& drive_name) -> Result<CorruptReport> {
        return corrupt::get_corrupt_report(scan_id, drive_name);
      });
  registry.bind<ipc::command::delete_corrupt_file>([](const std::string& file_path) -> Result<FileActionResult> {
    // A relative path is refused with "Not an absolute path: {path}" before deletion is attempted.
    if (Status absolute = require_absolute(file_path); !absolute) return Err(std::move(absolute.error()));
    return corrupt::delete_file_with_result(real_file_system(), file_path);
  });
  registry.bind<ipc::command::delete_corrupt_files>(
      [](const std::vector<std::string>& file_paths) -> Result<std::vector<FileActionResult>> {
        // One relative path anywhere in the list refuses the whole batch, so no file in it is
        // deleted.
        if (Status absolute = require_all_absolute(file_paths); !absolute) return Err(std::move(absolute.error()));
        return corrupt::delete_corrupt_files(real_file_system(), file_paths);
      });

  registry.bind<ipc::command::quarantine_file>([](const std::string& file_path) -> Result<FileActionResult> {
    if (Status absolute = require_absolute(file_path); !absolute) return Err(std::move(absolute.error()));
    const SystemClock clock;
    return data_quarantine(clock).move_to_quarantine(file_path);
  });
  registry.bind<ipc::command::quarantine_files>(
      [](const std::vector<std::string>& file_paths) -> Result<std::vector<FileActionResult>> {
        if (Status absolute = require_all_absolute(file_paths); !absolute) return Err(std::move(absolute.error()));
        const SystemClock clock;
        return data_quarantine(clock).quarantine_files(file_paths);
      });
  // Listing takes no path, so nothing is checked; a clock is still made because the Quarantine
  // constructor takes one.
  registry.bind<ipc::command::list_quarantined>([]() -> Result<std::vector<QuarantinedFile>> {
    const SystemClock clock;
    return data_quarantine(clock).list_quarantined();
  });
  registry.bind<ipc::command::restore_quarantined_file>(
      [](const std::string& quarantine_path) -> Result<FileActionResult> {
        // What must be absolute here is the path inside the quarantine, not the file's original
        // location.
        if (Status absolute = require_absolute(quarantine_path); !absolute) return Err(std::move(absolute.error()));
        const SystemClock clock;
        return data_quarantine(clock).restore_quarantined_file(quarantine_path);
      });

  registry.bind<ipc::command::get_quarantine_rules>([]() {
    const SystemClock clock;
    return corrupt::load_quarantine_rules(real_file_system(), corrupt::quarantine_rules_path(), clock);
  });
  // Saving takes rules rather than paths, and writes to the fixed rules store path.
  registry.bind<ipc::command::save_quarantine_rules>([](const std::vector<QuarantineRule>& rules) {
    return corrupt::save_quarantine_rules(real_file_system(), corrupt::quarantine_rules_path(), rules);
  });
  // Applying rules is given a scan id and drive name rather than paths, so there is no
  // absolute-path check at this level.
  registry.bind<ipc::command::apply_quarantine_rules>([](const std::string& scan_id, const std::string& drive_name) {
    const SystemClock clock;
    return corrupt::apply_quarantine_rules(real_file_system(), corrupt::quarantine_rules_path(), clock, scan_id,
                                           drive_name);
  });
}

}  // namespace velmaris::commands
