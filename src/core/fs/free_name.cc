/*
 * Builds the candidate names of the free-name rule and tries them in order, calling the caller's
 * placing step at each name that lstat does not find.
 */
#include "core/fs/free_name.h"

#include <fmt/format.h>

#include <cerrno>

namespace velmaris::fs {

std::string duplicate_name(std::string_view file_name, std::uint64_t attempt) {
  if (attempt == 0) return std::string(file_name);
  const std::size_t dot = file_name.rfind('.');
  // A leading dot or the name ".." means no extension, so ".." is never split into "." and ".".
  const bool has_extension = dot != std::string_view::npos && dot != 0 && file_name != "..";
  const std::string_view stem = has_extension ? file_name.substr(0, dot) : file_name;
  const std::string_view extension = has_extension ? file_name.substr(dot) : std::string_view();
  if (attempt == 1) return fmt::format("{}_dup{}", stem, extension);
  return fmt::format("{}_dup{}{}", stem, attempt, extension);
}

FsResult<path> place_under_free_name(FileSystem& file_system, const path& folder, std::string_view file_name,
                                     const std::function<FsStatus(const path&)>& place) {
  for (std::uint64_t attempt = 0;; ++attempt) {
    const path candidate = folder / duplicate_name(file_name, attempt);
    // Any lstat failure, not only ENOENT, lets the name be tried.
    if (file_system.lstat(candidate)) continue;
    auto placed = place(candidate);
    if (placed) return candidate;
    if (placed.error_code() != EEXIST) return std::unexpected(placed.error());
  }
}

}  // namespace velmaris::fs
