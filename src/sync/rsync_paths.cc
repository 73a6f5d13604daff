/*
 * Builds what every rsync run is given: paths made absolute so that a colon is never read as a
 * host, a trailing "/" on the source, and a fixed locale override.
 */
#include "sync/rsync_paths.h"

#include <filesystem>
#include <system_error>

namespace velmaris::sync {

const process::EnvironmentOverrides& rsync_environment() {
  // Built on the first call, and every caller then shares this one object.
  static const process::EnvironmentOverrides environment = {{"LC_ALL", "C.UTF-8"}};
  return environment;
}

std::string rsync_path_argument(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error) return "./" + std::string(path);
  return absolute.string();
}

std::string rsync_source_argument(std::string_view source) {
  std::string argument = rsync_path_argument(source);
  if (!argument.empty() && !argument.ends_with('/')) argument += '/';
  return argument;
}

}  // namespace velmaris::sync
