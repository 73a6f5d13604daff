/*
 * Deletes chosen paths one at a time: a stat that follows links, then an lstat of the entry
 * itself, then unlink, with each check able to end the attempt with an unsuccessful record.
 */
#include "corrupt/file_deletion.h"

#include "corrupt/file_entry.h"

namespace velmaris::corrupt {

Result<FileActionResult> delete_file_with_result(fs::FileSystem& file_system, const std::string& path) {
  if (!file_system.stat(path)) return FileActionResult{false, "File not found: " + path, path};
  // The entry itself, looked at right before it goes.
  fs::FsResult<fs::FileStatus> entry = file_system.lstat(path);
  if (!entry) return FileActionResult{false, "File not found: " + path, path};
  if (!is_file_entry(entry->type)) return not_a_regular_file(path);
  // Only an unlink failure is an error rather than a record; delete_corrupt_files gets {false, the
  // error text, path} from act_on_each.
  if (fs::FsStatus removed = file_system.unlink(path); !removed) {
    return Err("Failed to delete file: {}", removed.error().text);
  }
  return FileActionResult{true, "Deleted: " + path, path};
}

std::vector<FileActionResult> delete_corrupt_files(fs::FileSystem& file_system, const std::vector<std::string>& paths) {
  return act_on_each(paths, [&](const std::string& path) { return delete_file_with_result(file_system, path); });
}

}  // namespace velmaris::corrupt
