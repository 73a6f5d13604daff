/*
 * Serves the web file picker. It lists one folder's entries, marking each as a folder or not and
 * as usable UTF-8 or not. It reports the home folder and the volume roots that exist, makes one
 * new folder, and writes a JSON form of each result. Every read and the one mkdir go through the
 * given FileSystem, and paths are normalized lexically.
 */
#include "shell/web/picker_listing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "core/data_dir.h"
#include "core/os_error.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::shell::web {
namespace {

// The volume roots of the mounted-drive list and the scan view, without their
// final "/".
constexpr std::array<std::string_view, 4> kVolumeRoots = {"/Volumes", "/media", "/run/media", "/mnt"};

bool is_folder(fs::FileSystem& file_system, const fs::path& path) {
  auto status = file_system.stat(path);
  // A path whose stat fails counts as not a folder.
  return status && status->type == fs::FileType::kFolder;
}

// "/a//b/./c/../d/" → "/a/b/d"; "/.." → "/".
std::string normal_folder_path(std::string_view path) {
  std::string normal = fs::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace

Result<PickerListing> list_picker_folder(fs::FileSystem& file_system, std::string_view path, bool show_hidden) {
  if (!path.starts_with('/')) return Err("Not an absolute path");
  PickerListing listing{.path = normal_folder_path(path), .entries = {}};
  auto names = file_system.list_folder(listing.path);
  if (!names) return Err(os_error_description(names.error().code));

  struct Found {
    std::string raw_name;
    bool folder;
  };
  std::vector<Found> found;
  found.reserve(names->size());
  const fs::path folder(listing.path);
  for (std::string& name : *names) {
    if (!show_hidden && name.starts_with('.')) continue;
    const bool entry_is_folder = is_folder(file_system, folder / name);
    found.push_back({std::move(name), entry_is_folder});
  }
  // std::string compares as unsigned bytes.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // Folders sort first, then raw bytes: folder "C", folder "b" and file "a" list as C, b, a,
    // since 'C' is 0x43 and 'b' is 0x62.
    if (a.folder != b.folder) return a.folder;
    return a.raw_name < b.raw_name;
  });
  listing.entries.reserve(found.size());
  for (const Found& entry : found) {
    // The sort used the raw names, so an entry with a lossy name keeps its raw bytes' place;
    // usable false marks that its shown name is not its real one.
    const bool usable = text::is_valid_utf8(entry.raw_name);
    listing.entries.push_back({usable ? entry.raw_name : text::utf8_lossy(entry.raw_name), entry.folder, usable});
  }
  return listing;
}

std::string picker_listing_json(const PickerListing& listing) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const PickerEntry& entry : listing.entries) {
    // Entry names are already valid UTF-8 here, so dump meets no bad bytes from them.
    entries.push_back({{"name", entry.name}, {"folder", entry.folder}, {"usable", entry.usable}});
  }
  // The listed path came from the request, which was text; a lossy copy only
  // guards the writer against a path that reached us otherwise.
  nlohmann::ordered_json json = {{"path", text::utf8_lossy(listing.path)}, {"entries", std::move(entries)}};
  return json.dump();
}

Result<std::string> make_picker_folder(fs::FileSystem& file_system, std::string_view parent, std::string_view name) {
  // The name checks run before the parent check, so a bad name is reported even when the parent is
  // relative.
  if (name.empty()) return Err("Enter a name for the new folder");
  if (name == "." || name == "..") return Err("\"{}\" cannot be a folder name", name);
  if (name.find('/') != std::string_view::npos) return Err("A folder name cannot contain \"/\"");
  if (name.find('\0') != std::string_view::npos) return Err("A folder name cannot contain a NUL character");
  if (!text::is_valid_utf8(name)) return Err("A folder name must be valid text");
  if (!parent.starts_with('/')) return Err("Not an absolute path");
  // For parent "/" this gives "/x", not "//x"; the name is joined as given, since the checks above
  // have ruled out ".", ".." and "/".
  const std::string made = (fs::path(normal_folder_path(parent)) / name).string();
  constexpr mode_t kFolderMode = 0777;
  fs::FsStatus status = file_system.create_folder(made, kFolderMode);
  if (!status) {
    // Only EEXIST gets its own message, which names the folder as given.
    if (status.error().code == EEXIST) return Err("A file or folder named \"{}\" already exists", name);
    return Err(os_error_description(status.error().code));
  }
  return made;
}

std::string picker_folder_json(std::string_view path) {
  nlohmann::ordered_json json = {{"path", text::utf8_lossy(path)}};
  return json.dump();
}

PickerPlaces picker_places(fs::FileSystem& file_system) {
  PickerPlaces places{.home = home_dir().string(), .volumes = {}};
  for (std::string_view root : kVolumeRoots) {
    if (is_folder(file_system, fs::path(root))) places.volumes.emplace_back(root);
  }
  return places;
}

std::string picker_places_json(const PickerPlaces& places) {
  // Only home passes through utf8_lossy; the volume roots are the fixed ASCII names above.
  nlohmann::ordered_json json = {{"home", text::utf8_lossy(places.home)}, {"volumes", places.volumes}};
  return json.dump();
}

}  // namespace velmaris::shell::web
