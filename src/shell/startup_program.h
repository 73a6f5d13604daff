#pragma once

// The program as it was started: the path of the running executable, read
// from /proc/self/exe once at start-up, and the arguments of this run. After
// an update has replaced the executable, /proc/self/exe names the old,
// deleted file; the path read at start-up names the installed one.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace velmaris::shell {

struct StartupProgram {
  std::filesystem::path executable;
  std::vector<std::string> arguments;  // argv, argv[0] included
};

// Reads /proc/self/exe and /proc/self/cmdline. Fails with the OS text.
Result<StartupProgram> read_startup_program();

}  // namespace velmaris::shell
