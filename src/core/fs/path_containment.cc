/*
 * Resolves paths through links to judge containment, and splits a path into the real path of its
 * deepest existing part plus the components still missing. resolved_path works through
 * std::filesystem; split_existing_part asks the FileSystem's real_path, dropping one trailing
 * component per failed lookup, and resolve_existing_part keeps only its resolved half.
 */
#include "core/fs/path_containment.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

namespace velmaris::fs {

using std::filesystem::path;

path resolved_path(const path& file) {
  // The C interface would cut the path at a NUL byte and resolve another.
  if (file.empty() || file.native().find('\0') != std::string::npos) return {};
  std::error_code error;
  const path absolute = std::filesystem::absolute(file, error);
  if (error) return {};
  path real = std::filesystem::weakly_canonical(absolute, error);
  if (error) return {};
  real = real.lexically_normal();
  if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();  // "/a/b/" as "/a/b"
  return real;
}

bool is_same_or_inside(const path& candidate, const path& folder) {
  const path inner = resolved_path(candidate);
  const path outer = resolved_path(folder);
  if (inner.empty() || outer.empty()) return false;
  // mismatch stops at the first differing component, so containment holds only when every
  // component of outer matched: outer /a/b with inner /a/b/c reaches outer's end, inner /a/bc
  // stops at its third.
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

FsResult<path> resolve_existing_part(FileSystem& file_system, path file) {
  FsResult<ExistingPart> part = split_existing_part(file_system, std::move(file));
  if (!part) return std::unexpected(part.error());
  return std::move(part->resolved);
}

FsResult<ExistingPart> split_existing_part(FileSystem& file_system, path file) {
  path missing;
  for (;;) {
    if (file.empty()) file = ".";
    auto real = file_system.real_path(file);
    if (real) return ExistingPart{std::move(*real), std::move(missing)};
    if (real.error_code() != ENOENT && real.error_code() != ENOTDIR) return std::unexpected(real.error());
    std::string_view text = file.native();
    while (text.size() > 1 && text.ends_with('/')) text.remove_suffix(1);
    const path trimmed(text);
    if (trimmed.filename() == "..") return fs_error(ENOENT);
    const path above = trimmed.parent_path();
    if (above == file || file == ".") return fs_error(ENOENT);
    // For "a/b/c" where only "a" exists: the first pass leaves missing "c" and file "a/b", the
    // second missing "b/c" and file "a", which then resolves.
    missing = missing.empty() ? trimmed.filename() : trimmed.filename() / missing;
    file = above;
  }
}

}  // namespace velmaris::fs
