/*
 * Binds generate_songbook, which gathers the scan, the company's contact details and the output
 * path into a SongbookRequest and writes the songbook as HTML through the real file system.
 */
#include "commands/absolute_paths.h"
#include "commands/all_commands.h"
#include "core/fs/posix_file_system.h"
#include "songbook/songbook_writer.h"

namespace velmaris::commands {

void register_songbook_commands(ipc::Registry& registry) {
  registry.bind<ipc::command::generate_songbook>([](const std::string& scan_id, const std::string& drive_name,
                                                    const std::string& company_name, const std::string& phone,
                                                    const std::string& website,
                                                    const std::string& output_path) -> Result<SongbookResult> {
    // The path check runs before the request is built, and a failed check's error is returned
    // unchanged.
    if (Status absolute = require_absolute_or_empty(output_path); !absolute) return Err(std::move(absolute.error()));
    const songbook::SongbookRequest request{scan_id, drive_name, {company_name, phone, website}, output_path};
    return songbook::write_songbook_html(request, fs::PosixFileSystem::instance());
  });
}

}  // namespace velmaris::commands
