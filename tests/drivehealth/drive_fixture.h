#pragma once

// A fixture tree of the few /proc and /sys files that the drive facts are
// read from, below a temporary folder, with statvfs answers set per mount
// point. Links are relative, as sysfs's are, so they resolve inside the tree.

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "drivehealth/drive_system.h"
#include "drivehealth/mount_table.h"
#include "support/temp_folder.h"

namespace velmaris::drivehealth::testing {

// A mount table line of a tmpfs with this id, parent and mount point (escaped
// as the kernel writes it).
inline std::string line(int id, int parent, const std::string& point) {
  return std::to_string(id) + " " + std::to_string(parent) + " 0:" + std::to_string(id) + " / " + point +
         " rw - tmpfs m" + std::to_string(id) + " rw\n";
}

// statvfs answers by mount point: a path gets the answer of the longest
// component-wise prefix of its real path, and fails with ENOENT's text when
// it does not exist in the tree or no mount point holds it.
class FixtureDriveSystem final : public RootedDriveSystem {
 public:
  explicit FixtureDriveSystem(const std::filesystem::path& root) : RootedDriveSystem(root.string()) {}

  void set_space(const std::string& mount_point, VolumeSpace space) { spaces_[mount_point] = space; }

  Result<VolumeSpace> volume_space(const std::string& path) const override {
    Result<std::string> real = real_path(path);
    if (!real) return Err(real.error());
    const VolumeSpace* found = nullptr;
    std::size_t longest = 0;
    for (const auto& [point, space] : spaces_) {
      if (is_path_prefix(point, *real) && (found == nullptr || point.size() >= longest)) {
        found = &space;
        longest = point.size();
      }
    }
    if (found == nullptr) return Err("No such file or directory (os error 2)");
    return *found;
  }

 private:
  std::map<std::string, VolumeSpace> spaces_;
};

// Builds the tree. Paths are paths of the fixture system ("/sys/...").
class DriveFixture {
 public:
  const std::filesystem::path& root() const { return root_.path(); }

  std::filesystem::path host(const std::string& system_path) const { return root() / system_path.substr(1); }

  // A file with `content`, its folders created.
  void file(const std::string& system_path, const std::string& content) const {
    velmaris::testing::write_test_file(host(system_path), content);
  }

  void folder(const std::string& system_path) const { std::filesystem::create_directories(host(system_path)); }

  // A relative link at `link` to `target`, as sysfs makes them.
  void link(const std::string& link, const std::string& target) const {
    const std::filesystem::path at = host(link);
    std::filesystem::create_directories(at.parent_path());
    std::filesystem::create_symlink(host(target).lexically_relative(at.parent_path()), at);
  }

  void mount_info(const std::string& text) const { file(std::string(kMountInfoPath), text); }

 private:
  velmaris::testing::TempFolder root_;
};

}  // namespace velmaris::drivehealth::testing
