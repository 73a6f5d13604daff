/*
 * Splits names and paths with byte searches only, returning views into the caller's text; stem_of
 * relies on extension_dot's dot rule.
 */
#include "core/text/file_names.h"

namespace velmaris::text {

std::size_t extension_dot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 starts no extension: ".bashrc" gives npos, while "a.tar.gz" gives 5.
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  return dot;
}

std::string_view stem_of(std::string_view name) {
  const std::size_t dot = extension_dot(name);
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::optional<std::string_view> last_path_component(std::string_view path) {
  // Each round strips the trailing slashes, then a trailing "." after a slash, so "/Volumes/DJ/."
  // ends as "/Volumes/DJ".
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

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string_view utf8_prefix(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace velmaris::text
