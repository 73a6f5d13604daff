/*
 * Spawns a detached child with posix_spawnp after building its file actions (standard streams
 * redirected, every higher descriptor closed) and attributes (new session, clean start), and tests
 * recorded pids through kill and /proc. program_on_path walks a colon-separated search path the
 * way execvp does, and the /proc readers turn stat and cmdline text into a state letter and an
 * argument list.
 */
#include "core/process/detached_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/os_error.h"
#include "core/process/spawn_setup.h"

namespace velmaris::process {
namespace {

// execvp's search path when PATH is unset (glibc's _CS_PATH).
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";
// The largest pid_max Linux allows on 64-bit systems (PID_MAX_LIMIT), used
// when /proc cannot be read.
constexpr std::uint32_t kPidMaxLimit = 4 * 1024 * 1024;

bool is_executable_file(const std::string& candidate) {
  struct stat status;
  return ::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(candidate.c_str(), X_OK) == 0;
}

std::uint32_t system_pid_max() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  std::uint64_t value = 0;
  // A missing, unreadable, zero or too large value falls back to the limit, so a real pid is never
  // refused for want of the file.
  if (!(in >> value) || value == 0 || value > kPidMaxLimit) return kPidMaxLimit;
  return static_cast<std::uint32_t>(value);
}

// The text of /proc/{pid}/stat; empty when it cannot be read.
std::string proc_stat_text(std::uint32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

Result<pid_t> start_detached(const std::vector<std::string>& argv, const fs::File& output, const fs::File& error,
                             const EnvironmentOverrides& environment) {
  // Checked before any spawn setup, so these inputs fail with EINVAL and nothing is started.
  if (argv.empty() || has_nul_byte(argv) || has_bad_variable(environment)) return Err(os_error_text(EINVAL));

  SpawnFileActions actions;
  if (!actions.ok()) return Err(os_error_text(ENOMEM));
  // Each spawn step returns an error number, zero on success, which becomes the OS text.
  if (const int failed = redirect_standard_streams(actions, output.fd(), error.fd())) {
    return Err(os_error_text(failed));
  }
  // Closes every descriptor from 3 up in the child, close-on-exec or not.
  if (const int failed = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1)) {
    return Err(os_error_text(failed));
  }

  SpawnAttributes attributes;
  if (!attributes.ok()) return Err(os_error_text(ENOMEM));
  if (const int failed = set_clean_start(attributes, POSIX_SPAWN_SETSID)) return Err(os_error_text(failed));

  std::vector<char*> arguments = spawn_arguments(argv);
  const std::vector<std::string> variables = child_environment(environment);
  std::vector<char*> variable_pointers = spawn_arguments(variables);
  pid_t pid;
  if (const int failed = ::posix_spawnp(&pid, argv.front().c_str(), actions.get(), attributes.get(), arguments.data(),
                                        variable_pointers.data())) {
    return Err(os_error_text(failed));
  }
  return pid;
}

bool program_on_path(std::string_view name, std::string_view search_path) {
  if (name.empty()) return false;
  if (name.find('/') != std::string_view::npos) return is_executable_file(std::string(name));
  while (true) {
    const std::size_t colon = search_path.find(':');
    const std::string_view folder = search_path.substr(0, colon);
    // An empty entry means the working folder: "a::b" tries a/, then ./, then b/.
    std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
    candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) return true;
    if (colon == std::string_view::npos) return false;
    search_path.remove_prefix(colon + 1);
  }
}

bool program_on_path(std::string_view name) {
  const char* search_path = std::getenv("PATH");
  return program_on_path(name, search_path == nullptr ? kDefaultSearchPath : std::string_view(search_path));
}

bool process_answers(std::uint32_t pid) {
  // Read once, on the first call; later calls reuse the value.
  static const std::uint32_t pid_max = system_pid_max();
  if (pid == 0 || pid > pid_max) return false;
  // Signal 0 sends nothing; kill fails for a pid with no process or one we may not signal (EPERM),
  // and both count as not answering.
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  const std::optional<char> state = state_in_proc_stat(proc_stat_text(pid));
  // An unreadable or unparsable stat gives nullopt, so kill's success stands.
  return !state || !is_ended_state(*state);
}

std::vector<std::string> process_command_line(std::uint32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return split_command_line(text);
}

std::vector<std::string> split_command_line(std::string_view text) {
  std::vector<std::string> arguments;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    // substr with npos takes the rest, so a last argument without a NUL is kept; "a\0\0b" gives
    // "a", "" and "b", and an empty text gives none.
    arguments.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return arguments;
}

std::optional<char> state_in_proc_stat(std::string_view stat_text) {
  // The last ')' ends the name even if the name holds one: "1 (a) b) S 0" gives 'S'.
  const std::size_t name_end = stat_text.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat_text.substr(name_end + 1);
  // The state must follow exactly one blank; a missing or blank letter gives nullopt.
  if (rest.size() < 2 || rest[0] != ' ' || rest[1] == ' ') return std::nullopt;
  return rest[1];
}

bool is_ended_state(char state) { return state == 'Z' || state == 'X'; }

}  // namespace velmaris::process
