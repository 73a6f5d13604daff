#include "drivehealth/mounted_drives.h"

#include <algorithm>

namespace velmaris::drivehealth {
namespace {

bool strictly_below_a_root(std::string_view point) {
  return std::ranges::any_of(
      kVolumeRoots, [point](std::string_view root) { return point.starts_with(root) && point.size() > root.size(); });
}

}  // namespace

std::vector<std::string> volume_mount_points(const std::vector<MountEntry>& entries) {
  std::vector<std::string> points;
  for (const MountEntry* entry : reachable_mounts(entries)) {
    const std::string& point = entry->mount_point;
    if (!strictly_below_a_root(point)) continue;
    if (point == "/Volumes/Recovery" || point == "/Volumes/Macintosh HD") continue;
    points.push_back(point);
  }
  std::ranges::sort(points);
  points.erase(std::ranges::unique(points).begin(), points.end());
  return points;
}

Result<std::vector<DriveInfo>> list_mounted_drives(const DriveSystem& system) {
  Result<std::string> mount_info = system.read_file(std::string(kMountInfoPath));
  if (!mount_info) return Err("Failed to list /Volumes: {}", mount_info.error());
  std::vector<DriveInfo> drives;
  for (const std::string& point : volume_mount_points(parse_mount_info(*mount_info))) {
    Result<DriveInfo> info = read_diskutil_info(point, system);
    if (info) drives.push_back(std::move(*info));
  }
  return drives;
}

}  // namespace velmaris::drivehealth
