/*
 * Captures the executable path and the argument list once, splitting /proc/self/cmdline on NUL
 * bytes.
 */
#include "shell/startup_program.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace velmaris::shell {

Result<StartupProgram> read_startup_program() {
  StartupProgram program;
  std::error_code error;
  program.executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Err("{} (os error {})", error.message(), error.value());
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The NUL after the last argument ends the loop without adding an empty entry, so "a\0b\0"
  // yields a and b.
  for (std::size_t start = 0; start < cmdline.size();) {
    const std::size_t end = cmdline.find('\0', start);
    program.arguments.push_back(cmdline.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // An unreadable or empty cmdline still leaves argv[0] set to the executable path.
  if (program.arguments.empty()) program.arguments.push_back(program.executable.string());
  return program;
}

}  // namespace velmaris::shell
