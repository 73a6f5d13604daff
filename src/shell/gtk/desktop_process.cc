/*
 * Ends or restarts the desktop process, waiting for cancelled scans up to commands::kScanEndWait
 * before ending.
 */
#include "shell/gtk/desktop_process.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "commands/process_end.h"

extern char** environ;

namespace velmaris::shell::gtk {

void end_process(int code) { commands::end_process(code, std::chrono::steady_clock::now() + commands::kScanEndWait); }

Status DesktopProcess::restart() {
  // Copied because posix_spawn takes non-const char pointers, and the copy must stay alive through
  // the spawn call.
  std::vector<std::string> arguments = program_.arguments;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawn(&child, program_.executable.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) return Err("Restart error: {} (os error {})", std::strerror(error), error);
  // Reached only after a successful spawn; end_process never returns.
  end_process(0);
}

}  // namespace velmaris::shell::gtk
