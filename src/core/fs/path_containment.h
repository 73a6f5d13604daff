#pragma once

// Whether one path lies inside another on disk, whatever links lead there.

#include <filesystem>
#include <optional>

#include "core/fs/file_system.h"

namespace velmaris::fs {

// `file` made absolute against the working folder, with every link, "." and
// ".." resolved (std::filesystem::weakly_canonical: a tail that does not
// exist yet is kept as written, below the real path of the part that does)
// and no trailing separator. Empty when it cannot be made: an empty path, a
// NUL byte in it, a link that cannot be read. Reads the file system.
std::filesystem::path resolved_path(const std::filesystem::path& file);

// Whether `candidate` is `folder` or lies below it, their resolved_path()s
// compared component by component ("/a/bc" is not inside "/a/b"). A path
// that cannot be resolved lies inside nothing and holds nothing.
bool is_same_or_inside(const std::filesystem::path& candidate, const std::filesystem::path& folder);

// What `file` is, or will be, reached through: the real path (real_path)
// of `file` itself or, when it does not exist, of the deepest part of it
// that does (its last components taken off one by one, trailing "/"s
// ignored; an empty path is the working folder). Folders that do not exist
// yet cannot be links, so whatever is made at `file` later lies below this
// one. Fails with ENOENT when that cannot be judged: a ".." below a
// component that does not exist (once that folder is made, ".." leads
// wherever it was made); and with real_path's own error when it fails
// otherwise than with ENOENT or ENOTDIR (a link loop, no permission,
// ENAMETOOLONG for a path or resolution too long).
FsResult<std::filesystem::path> resolve_existing_part(FileSystem& file_system, std::filesystem::path file);

// resolve_existing_part's answer (`resolved`), with the components of `file`
// below the part that exists, as written (`missing`: empty when `file`
// itself exists). `resolved / missing` is where `file` leads now, spelt
// through no link. Fails as resolve_existing_part.
struct ExistingPart {
  std::filesystem::path resolved;
  std::filesystem::path missing;
};
FsResult<ExistingPart> split_existing_part(FileSystem& file_system, std::filesystem::path file);

}  // namespace velmaris::fs
