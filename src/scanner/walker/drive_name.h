#pragma once

// The drive name of a scanned path, which names the drive's profile database.

#include <string>
#include <string_view>

namespace velmaris::scanner {

inline constexpr std::string_view kUnknownDrive = "Unknown Drive";

// The last component of `path` (text::last_path_component) when it has one
// and it is valid UTF-8, else "Unknown Drive".
std::string drive_name_of(std::string_view path);

}  // namespace velmaris::scanner
