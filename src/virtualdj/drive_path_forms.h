#pragma once

// The two names of a drive's files. VirtualDJ runs on macOS and Windows, so
// a database kept on a drive names the drive's files as macOS mounts it,
// "/Volumes/{NAME}/…"; here the same drive is mounted elsewhere
// (/media/USER/NAME, /run/media/USER/NAME, /mnt/NAME), NAME being the last
// component of the drive's path. A path in the /Volumes form is looked for
// under the drive's own path; the database keeps naming files in the form
// VirtualDJ reads. On a drive mounted at /Volumes/NAME both forms are one.

#include <optional>
#include <string>
#include <string_view>

namespace velmaris::virtualdj {

class DrivePathForms {
 public:
  // `drive_path` as the page gives it; trailing slashes do not count. A path
  // without a last component ("/", "") has no /Volumes form.
  explicit DrivePathForms(std::string_view drive_path);

  // Where the file that a (decoded) database path names is looked for here:
  // "/Volumes/{NAME}/{rest}" → "{drive_path}/{rest}"; any other path as it is.
  std::string local_path(std::string_view database_path) const;

  // For a prefix under the drive ("{drive_path}/…"), the same prefix in the
  // /Volumes form; none for any other prefix, or when both forms are one.
  std::optional<std::string> volumes_form(std::string_view prefix) const;

 private:
  std::string drive_root_;    // "{drive_path}/"
  std::string volumes_root_;  // "/Volumes/{NAME}/", empty without a NAME
};

}  // namespace velmaris::virtualdj
