#pragma once

// The per-user data folder that holds the profile databases, the stores,
// the quarantine and the sync logs.

#include <filesystem>

namespace velmaris {

// `$HOME/.velmaris`; `/tmp/.velmaris` when HOME is unset, empty, relative or
// not valid UTF-8 (an empty or relative HOME would scatter the stores into
// whatever folder the process runs in). Reads HOME on every call; never
// creates or touches the folder.
std::filesystem::path data_dir();

}  // namespace velmaris
