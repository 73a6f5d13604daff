/*
 * Cuts stored path texts byte for byte, "/" the only separator, and returns views into the
 * caller's own text, so each view lasts only as long as its argument. next_component is the one
 * walker of components, shared by component_count and relative_folder, and skips runs of "/" so
 * "a//b" counts two components. The other functions strip trailing "/"s first, so "a/b/" and "a/b"
 * answer alike.
 */
#include "organize/organize_paths.h"

#include <string>

namespace velmaris::organize {
namespace {

// The next non-empty component of `path` from `position`, which moves past it.
std::optional<std::string_view> next_component(std::string_view path, std::size_t& position) {
  while (position < path.size() && path[position] == '/') ++position;
  if (position >= path.size()) return std::nullopt;
  // find gives npos when no "/" follows, so min clamps the end to the text's end: in
  // "/Volumes/GIG" from position 9 the component is "GIG".
  const std::size_t end = std::min(path.find('/', position), path.size());
  std::string_view component = path.substr(position, end - position);
  position = end;
  return component;
}

}  // namespace

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::filesystem::path trimmed_path(const std::filesystem::path& path) {
  return std::filesystem::path(std::string(without_trailing_slashes(path.native())));
}

std::optional<std::string_view> parent_folder(std::string_view path) {
  path = without_trailing_slashes(path);
  const std::size_t slash = path.rfind('/');
  // After trimming, "/" still holds a "/" at index 0, so it is excluded here rather than given an
  // empty parent.
  if (slash == std::string_view::npos || path == "/") return std::nullopt;
  std::string_view parent = without_trailing_slashes(path.substr(0, slash));
  if (parent.empty()) return std::string_view(path.data(), 1);  // the root "/"
  return parent;
}

std::string_view last_component(std::string_view path) {
  path = without_trailing_slashes(path);
  if (path == "/") return {};
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::int64_t component_count(std::string_view path) {
  std::int64_t count = 0;
  std::size_t position = 0;
  while (next_component(path, position)) ++count;
  return count;
}

std::string_view top_level_folder(std::string_view path, std::string_view drive_path) {
  if (path.starts_with(drive_path)) path.remove_prefix(drive_path.size());
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path.substr(0, path.find('/'));
}

std::optional<std::string_view> relative_folder(std::string_view folder, std::string_view base) {
  // An absolute folder never lies below a relative base, nor the other way round, even when their
  // components match.
  if (folder.starts_with('/') != base.starts_with('/')) return std::nullopt;
  std::size_t in_folder = 0;
  std::size_t in_base = 0;
  while (std::optional<std::string_view> expected = next_component(base, in_base)) {
    std::optional<std::string_view> found = next_component(folder, in_folder);
    if (!found || *found != *expected) return std::nullopt;
  }
  while (in_folder < folder.size() && folder[in_folder] == '/') ++in_folder;
  return without_trailing_slashes(folder.substr(in_folder));
}

std::string_view junk_root(std::string_view path, std::string_view pattern) {
  // end is the index just past the pattern's first occurrence; the cut then runs to the next "/",
  // keeping a pattern that ends inside a longer component whole.
  const std::size_t end = path.find(pattern) + pattern.size();
  const std::size_t slash = path.find('/', end);
  return path.substr(0, slash == std::string_view::npos ? end : slash);
}

}  // namespace velmaris::organize
