#pragma once

// The per-user data folder that holds the profile databases, the stores,
// the quarantine and the sync logs.

#include <filesystem>

namespace velmaris {

// The user's home folder: HOME; `/tmp` when HOME is unset, empty, relative
// or not valid UTF-8. Reads HOME on every call; never touches the folder.
std::filesystem::path home_dir();

// `$HOME/.velmaris`; `/tmp/.velmaris` when HOME is unset, empty, relative or
// not valid UTF-8 (an empty or relative HOME would scatter the stores into
// whatever folder the process runs in). Reads HOME on every call; never
// creates or touches the folder.
std::filesystem::path data_dir();

}  // namespace velmaris
