/*
 * Builds the drive's two roots once, in the constructor, and maps between them by plain prefix
 * tests: local_path turns the /Volumes form into the drive's own path, and volumes_form does the
 * reverse for a prefix.
 */
#include "virtualdj/drive_path_forms.h"

namespace velmaris::virtualdj {

DrivePathForms::DrivePathForms(std::string_view drive_path) {
  while (drive_path.size() > 1 && drive_path.ends_with('/')) drive_path.remove_suffix(1);
  const std::size_t slash = drive_path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? drive_path : drive_path.substr(slash + 1);
  if (name.empty()) return;
  drive_root_ = std::string(drive_path) + "/";
  volumes_root_ = "/Volumes/" + std::string(name) + "/";
}

std::string DrivePathForms::local_path(std::string_view database_path) const {
  if (volumes_root_.empty() || !database_path.starts_with(volumes_root_)) return std::string(database_path);
  return drive_root_ + std::string(database_path.substr(volumes_root_.size()));
}

std::optional<std::string> DrivePathForms::volumes_form(std::string_view prefix) const {
  // When both roots are the same string, the drive is mounted at /Volumes/NAME and a second form
  // would only repeat the first.
  if (volumes_root_.empty() || volumes_root_ == drive_root_ || !prefix.starts_with(drive_root_)) return std::nullopt;
  return volumes_root_ + std::string(prefix.substr(drive_root_.size()));
}

}  // namespace velmaris::virtualdj
