/*
 * Decides whether a source folder and a destination overlap, in either direction. It compares
 * resolved paths component by component, and it also looks for one folder's device-and-inode pair
 * among the folders at and above the other. Both public checks return Ok unless the destination
 * text is usable and source_folder finds the source to be a folder with a real path.
 * check_no_overlap runs the destination check before the source check.
 */
#include "sync/destination_inside_source.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/fs/path_containment.h"

namespace velmaris::sync {
namespace {

using fs::path;
using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

bool usable(std::string_view text) { return !text.empty() && text.find('\0') == std::string_view::npos; }

// Whether `inner` is `outer` or lies below it; both real paths.
bool same_or_below(const path& inner, const path& outer) {
  // Example: outer /a/b with inner /a/b/c runs through all of outer, so the result is true. With
  // inner /a/bc the walk stops at "bc" against "b", so the result is false.
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// The folders at and above the real path `folder`, as the file system knows
// them. One that cannot be examined is left out.
std::vector<FolderId> ids_up_from(fs::FileSystem& file_system, path folder) {
  std::vector<FolderId> ids;
  for (;;) {
    // A folder that cannot be statted is skipped, but the climb goes on. For /a/b the ids are
    // those of /a/b, /a and /.
    if (auto status = file_system.stat(folder)) ids.emplace_back(status->device, status->inode);
    if (!folder.has_relative_path()) return ids;
    folder = folder.parent_path();
  }
}

bool holds(const std::vector<FolderId>& ids, FolderId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

struct Folder {
  path real;
  FolderId id;
};

// The source folder, or none when it is not one.
std::optional<Folder> source_folder(fs::FileSystem& file_system, std::string_view source) {
  if (!usable(source)) return std::nullopt;
  auto status = file_system.stat(path(source));
  // stat follows links, so a link that leads to a folder counts as a folder source.
  if (!status || status->type != fs::FileType::kFolder) return std::nullopt;
  auto real = file_system.real_path(path(source));
  if (!real) return std::nullopt;
  return Folder{std::move(*real), {status->device, status->inode}};
}

}  // namespace

Status check_destination_outside_source(fs::FileSystem& file_system, std::string_view source,
                                        std::string_view destination) {
  if (!usable(destination)) return Ok();
  const std::optional<Folder> source_folder_found = source_folder(file_system, source);
  if (!source_folder_found) return Ok();
  const fs::FsResult<path> reached = fs::resolve_existing_part(file_system, path(destination));
  // A destination whose existing part cannot be resolved is refused here. Otherwise either the
  // text test or the id test is enough on its own to refuse it.
  if (!reached || same_or_below(*reached, source_folder_found->real) ||
      holds(ids_up_from(file_system, *reached), source_folder_found->id)) {
    return Err("The destination lies inside the source: {}", destination);
  }
  return Ok();
}

Status check_source_outside_destination(fs::FileSystem& file_system, std::string_view source,
                                        std::string_view destination) {
  if (!usable(destination)) return Ok();
  const std::optional<Folder> source_folder_found = source_folder(file_system, source);
  if (!source_folder_found) return Ok();
  // A destination that does not exist holds nothing yet.
  auto status = file_system.stat(path(destination));
  if (!status) return Ok();
  auto real = file_system.real_path(path(destination));
  // When the destination's real path cannot be had, only the id test decides.
  if ((real && same_or_below(source_folder_found->real, *real)) ||
      holds(ids_up_from(file_system, source_folder_found->real), {status->device, status->inode})) {
    return Err("The source lies inside the destination: {}", source);
  }
  return Ok();
}

Status check_no_overlap(fs::FileSystem& file_system, std::string_view source, std::string_view destination) {
  if (Status outside = check_destination_outside_source(file_system, source, destination); !outside) return outside;
  return check_source_outside_destination(file_system, source, destination);
}

}  // namespace velmaris::sync
