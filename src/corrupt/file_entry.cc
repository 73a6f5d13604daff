/*
 * Shared checks that deletion and quarantine apply to an lstat result before they remove or move
 * an entry.
 */
#include "corrupt/file_entry.h"

namespace velmaris::corrupt {

bool is_file_entry(fs::FileType type) { return type == fs::FileType::kRegular || type == fs::FileType::kSymlink; }

FileActionResult not_a_regular_file(const std::string& path) {
  return FileActionResult{false, "Not a regular file: " + path, path};
}

}  // namespace velmaris::corrupt
