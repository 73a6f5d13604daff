#pragma once

// What a deletion or a quarantine may act on: only files. A folder, FIFO,
// socket or device given as a "corrupt file" is refused, since removing or
// moving it could take a whole tree or break the programs that use it.

#include <string>

#include "core/fs/file_system.h"
#include "corrupt/file_action_result.h"

namespace velmaris::corrupt {

// A regular file, or a symbolic link: the link itself is acted on, never
// what it leads to.
bool is_file_entry(fs::FileType type);

// {false, "Not a regular file: {path}", path}.
FileActionResult not_a_regular_file(const std::string& path);

}  // namespace velmaris::corrupt
