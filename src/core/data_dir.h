#pragma once

// The per-user data folder that holds the profile databases, the stores,
// the quarantine and the sync logs.

#include <filesystem>
#include <optional>

namespace velmaris {

// `$HOME` when it names a folder by an absolute, valid UTF-8 path; none when
// HOME is unset, empty, relative or not valid UTF-8. For folders of the user's
// own (Documents) that must never stand for the working folder or /tmp.
std::optional<std::filesystem::path> user_home_dir();

// The user's home folder: `$HOME`, or `/tmp` when HOME is unset, empty,
// relative or not valid UTF-8 (an empty or relative HOME would scatter files
// into whatever folder the process runs in). Reads HOME on every call.
std::filesystem::path home_dir();

// `home_dir()/.velmaris`. Never creates or touches the folder.
std::filesystem::path data_dir();

}  // namespace velmaris
