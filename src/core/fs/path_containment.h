#pragma once

// Whether one path lies inside another on disk, whatever links lead there.

#include <filesystem>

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

}  // namespace velmaris::fs
