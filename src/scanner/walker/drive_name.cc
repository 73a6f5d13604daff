#include "scanner/walker/drive_name.h"

#include "core/text/utf8_lossy.h"

namespace velmaris::scanner {

std::optional<std::string_view> last_path_component(std::string_view path) {
  while (true) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (!path.ends_with("/.")) break;
    path.remove_suffix(1);
  }
  if (path.empty()) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last == "." || last == "..") return std::nullopt;
  return last;
}

std::string drive_name_of(std::string_view path) {
  const std::optional<std::string_view> last = last_path_component(path);
  if (!last || !text::is_valid_utf8(*last)) return std::string(kUnknownDrive);
  return std::string(*last);
}

}  // namespace velmaris::scanner
