/*
 * Appends the single filter's first extension when the last path component has none, working only
 * on the text.
 */
#include "shell/save_name.h"

namespace velmaris::shell {

std::string complete_save_path(std::string_view path, const std::vector<DialogFilter>& filters) {
  if (filters.size() != 1 || filters.front().extensions.empty()) return std::string(path);
  const std::string& extension = filters.front().extensions.front();
  if (extension.empty() || extension == "*") return std::string(path);
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::string(path);
  const std::size_t dot = name.rfind('.');
  // dot > 0 treats a leading-dot name such as ".bashrc" as having no extension, so it gains one;
  // "a.b" is returned as it is.
  if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size()) return std::string(path);
  std::string completed(path);
  if (completed.ends_with('.')) completed.pop_back();
  return completed + "." + extension;
}

}  // namespace velmaris::shell
