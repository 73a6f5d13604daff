#pragma once

// The drive name of a scanned path, which names the drive's profile database.

#include <optional>
#include <string>
#include <string_view>

namespace velmaris::scanner {

inline constexpr std::string_view kUnknownDrive = "Unknown Drive";

// The last normal component of `path`, as raw bytes: separators at the end
// and "." components do not count ("/Volumes/DJ/" and "/Volumes/DJ/." give
// DJ). nullopt for a path without one: "", "/", ".", or a path ending in "..".
std::optional<std::string_view> last_path_component(std::string_view path);

// The last component of `path` when it has one and it is valid UTF-8, else
// "Unknown Drive".
std::string drive_name_of(std::string_view path);

}  // namespace velmaris::scanner
