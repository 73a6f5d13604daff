#include "organize/drive_bounds.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/path_containment.h"
#include "core/text/file_names.h"
#include "core/text/utf8_lossy.h"
#include "organize/organize_paths.h"

namespace velmaris::organize {
namespace {

using std::filesystem::path;

std::optional<std::vector<std::string>> normal_parts(const path& file) {
  std::vector<std::string> parts;
  for (const path& part : file.lexically_normal()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    parts.push_back(part.native());
  }
  return parts;
}

constexpr std::string_view kOutside = "Outside the drive: ";

Status outside(std::string_view item) { return Err("{}{}", kOutside, text::utf8_lossy(item)); }

}  // namespace

DriveBounds::DriveBounds(fs::FileSystem& file_system, std::string_view drive_path)
    : file_system_(file_system), drive_(std::string(drive_path)) {
  if (auto real = file_system_.real_path(drive_)) real_drive_ = std::move(*real);
}

Status DriveBounds::check(std::string_view item) const {
  if (!contains(path(std::string(item)))) return outside(item);
  return Ok();
}

Status DriveBounds::check_contents(std::string_view folder) const {
  if (Status checked = check(folder); !checked) return checked;
  auto real = file_system_.real_path(path(std::string(folder)));
  if (!real || !lies_below(*real_drive_, *real)) return outside(folder);
  return Ok();
}

bool DriveBounds::contains(const path& item) const {
  if (!real_drive_ || !lies_below(drive_, item)) return false;
  return folder_inside(trimmed_path(item).parent_path());
}

bool DriveBounds::folder_inside(const path& folder) const {
  const auto known = folders_.find(folder.native());
  if (known != folders_.end()) return known->second;
  const std::optional<path> real = resolved_existing(folder);
  const bool inside = real && (*real == *real_drive_ || lies_below(*real_drive_, *real));
  folders_.emplace(folder.native(), inside);
  return inside;
}

// The deepest folder at or above `folder` that exists, resolved. Folders that
// do not exist yet cannot be links, so what lies in `folder` is (or will be)
// reached through this one.
std::optional<path> DriveBounds::resolved_existing(path folder) const {
  return fs::resolve_existing_part(file_system_, std::move(folder));
}

bool DriveBounds::is_outside_error(std::string_view error) { return error.starts_with(kOutside); }

Status check_plain_name(std::string_view name) {
  if (!text::is_plain_name(name)) return Err("Not a plain name: {}", text::utf8_lossy(name));
  return Ok();
}

bool lies_below(const path& base, const path& candidate) {
  const auto base_parts = normal_parts(base);
  const auto candidate_parts = normal_parts(candidate);
  if (!base_parts || !candidate_parts || candidate_parts->size() <= base_parts->size()) return false;
  return std::equal(base_parts->begin(), base_parts->end(), candidate_parts->begin());
}

}  // namespace velmaris::organize
