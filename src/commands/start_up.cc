/*
 * Removes leftover temporary files from the two folders the stores write into, through the POSIX
 * file system. Both results are discarded, so a failure in the first folder never stops the
 * second.
 */
#include "commands/start_up.h"

#include "core/data_dir.h"
#include "core/fs/posix_file_system.h"
#include "core/fs/temporary_files.h"
#include "profiles/file_tags.h"

namespace velmaris::commands {

void remove_stale_store_temporaries() {
  fs::FileSystem& disk = fs::PosixFileSystem::instance();
  (void)fs::remove_temporary_leftovers(disk, data_dir());
  (void)fs::remove_temporary_leftovers(disk, profiles::file_tags_folder());
}

}  // namespace velmaris::commands
