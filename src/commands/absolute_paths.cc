/*
 * Only the leading slash is tested, so "/a/../b" passes as it stands.
 */
#include "commands/absolute_paths.h"

namespace velmaris::commands {

Status require_absolute(std::string_view path) {
  if (!path.starts_with('/')) return Err("Not an absolute path: {}", path);
  return Ok();
}

Status require_absolute_or_empty(std::string_view path) {
  if (path.empty()) return Ok();
  return require_absolute(path);
}

}  // namespace velmaris::commands
