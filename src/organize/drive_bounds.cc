#include "organize/drive_bounds.h"

#include <algorithm>
#include <cerrno>
#include <climits>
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
constexpr std::string_view kNotPlain = "Not a plain name: ";
constexpr std::string_view kTooLong = "Path too long: ";

Status outside(std::string_view item) { return Err("{}{}", kOutside, text::utf8_lossy(item)); }
Status too_long(std::string_view item) { return Err("{}{}", kTooLong, text::utf8_lossy(item)); }

// The answer for an item that passed the text check, from what its folder
// was found to be.
Status answer(DriveBounds::Verdict verdict, std::string_view item) {
  switch (verdict) {
    case DriveBounds::Verdict::kInside:
      return Ok();
    case DriveBounds::Verdict::kTooLong:
      return too_long(item);
    case DriveBounds::Verdict::kOutside:
      break;
  }
  return outside(item);
}

}  // namespace

DriveBounds::DriveBounds(fs::FileSystem& file_system, std::string_view drive_path)
    : file_system_(file_system), drive_(std::string(drive_path)) {
  if (auto real = file_system_.real_path(drive_)) real_drive_ = std::move(*real);
}

Status DriveBounds::check(std::string_view item) const {
  const path item_path{std::string(item)};
  if (!real_drive_ || !lies_below(drive_, item_path)) return outside(item);
  return check_on_disk(item, item_path);
}

Status DriveBounds::check_any_spelling(std::string_view item) const {
  // The OS would cut the path at a NUL byte and act on another.
  if (item.find('\0') != std::string_view::npos) return outside(item);
  const path item_path{std::string(item)};
  if (lies_below(drive_, item_path)) return check(item);
  // Another spelling of the drive can only be told by where it leads, which
  // a relative path does not say by itself.
  if (!real_drive_ || !item_path.is_absolute()) return outside(item);
  return check_on_disk(item, item_path);
}

Result<path> DriveBounds::resolve_any_spelling(std::string_view item) const {
  if (Status checked = check_any_spelling(item); !checked) return Err(std::move(checked.error()));
  const path trimmed = trimmed_path(path(std::string(item)));
  const fs::FsResult<fs::ExistingPart> folder = fs::split_existing_part(file_system_, trimmed.parent_path());
  // The verdict that counts is the one on the resolution acted on.
  if (!folder || (folder->resolved != *real_drive_ && !lies_below(*real_drive_, folder->resolved))) {
    return Err(outside(item).error());
  }
  path resolved = folder->resolved;
  if (!folder->missing.empty()) resolved /= folder->missing;
  return resolved / trimmed.filename();
}

Status DriveBounds::check_on_disk(std::string_view item, const path& item_path) const {
  // "." or ".." names no entry of the folder above: the item would be that
  // folder, or the one above it, whatever the text says.
  const path trimmed = trimmed_path(item_path);
  if (trimmed.filename() == "." || trimmed.filename() == "..") return Err("{}{}", kNotPlain, text::utf8_lossy(item));
  if (item.size() >= PATH_MAX) return too_long(item);
  return answer(folder_verdict(trimmed.parent_path()), item);
}

Status DriveBounds::check_contents(std::string_view folder) const {
  if (Status checked = check(folder); !checked) return checked;
  auto real = file_system_.real_path(path(std::string(folder)));
  if (!real && real.error_code() == ENAMETOOLONG) return too_long(folder);
  if (!real || !lies_below(*real_drive_, *real)) return outside(folder);
  return Ok();
}

DriveBounds::Verdict DriveBounds::folder_verdict(const path& folder) const {
  const auto known = folders_.find(folder.native());
  if (known != folders_.end()) return known->second;
  const fs::FsResult<path> real = resolved_existing(folder);
  Verdict verdict = Verdict::kOutside;
  if (real && (*real == *real_drive_ || lies_below(*real_drive_, *real))) verdict = Verdict::kInside;
  if (!real && real.error_code() == ENAMETOOLONG) verdict = Verdict::kTooLong;
  folders_.emplace(folder.native(), verdict);
  return verdict;
}

// The deepest folder at or above `folder` that exists, resolved. Folders that
// do not exist yet cannot be links, so what lies in `folder` is (or will be)
// reached through this one. Fails with realpath's error when a folder cannot
// be resolved for another reason than being missing (ENAMETOOLONG: the path
// or what it resolves to is too long), and with ENOENT when no folder can be
// judged (a ".." below a missing one).
fs::FsResult<path> DriveBounds::resolved_existing(path folder) const {
  return fs::resolve_existing_part(file_system_, std::move(folder));
}

bool DriveBounds::is_outside_error(std::string_view error) {
  return error.starts_with(kOutside) || error.starts_with(kNotPlain) || error.starts_with(kTooLong);
}

Status check_plain_name(std::string_view name) {
  if (!text::is_plain_name(name)) return Err("{}{}", kNotPlain, text::utf8_lossy(name));
  return Ok();
}

bool lies_below(const path& base, const path& candidate) {
  const auto base_parts = normal_parts(base);
  const auto candidate_parts = normal_parts(candidate);
  if (!base_parts || !candidate_parts || candidate_parts->size() <= base_parts->size()) return false;
  return std::equal(base_parts->begin(), base_parts->end(), candidate_parts->begin());
}

}  // namespace velmaris::organize
