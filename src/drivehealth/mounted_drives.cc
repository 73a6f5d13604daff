/*
 * Finds the external drives now mounted. The mount table is read through the DriveSystem and
 * parsed. Its reachable mount points below a volumes root are kept, and the mount holding each
 * point is tested as a drive. The drive facts of each point that passes are then collected, in the
 * order of the points.
 */
#include "drivehealth/mounted_drives.h"

#include <algorithm>
#include <iterator>

#include "drivehealth/block_device.h"

namespace velmaris::drivehealth {
namespace {

// The root's trailing slash keeps "/mediaX" out, and the size test keeps a root itself out:
// "/mnt/" fails, "/mnt/usb" passes.
bool strictly_below_a_root(std::string_view point) {
  return std::ranges::any_of(
      kVolumeRoots, [point](std::string_view root) { return point.starts_with(root) && point.size() > root.size(); });
}

// The file-system types of drives that have no device of their own: shares
// mounted from another machine, and pools of disks (a ZFS dataset, a
// mergerfs pool).
bool is_drive_without_device(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "nfs",       "nfs4",  "cifs",       "smb3",        "smbfs",          "ncpfs",       "afs", "ceph",          "9p",
      "glusterfs", "davfs", "fuse.sshfs", "fuse.rclone", "fuse.glusterfs", "fuse.davfs2", "zfs", "fuse.mergerfs",
  };
  // An exact, case-sensitive match, so "NFS" or "nfs3" is not in the list.
  return std::ranges::find(kTypes, type) != std::end(kTypes);
}

}  // namespace

bool is_drive(const DriveSystem& system, const MountEntry& mount) {
  return backed_by_block_device(system, mount) || is_drive_without_device(mount.fs_type);
}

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
  const std::vector<MountEntry> entries = parse_mount_info(*mount_info);
  std::vector<DriveInfo> drives;
  for (const std::string& point : volume_mount_points(entries)) {
    const MountEntry* mount = mount_holding(entries, point);
    // mount_holding is asked for the point itself, so it gives the reachable entry mounted there;
    // the null check covers a point that no entry holds.
    if (mount == nullptr || !is_drive(system, *mount)) continue;
    Result<DriveInfo> info = read_diskutil_info(point, system);
    if (info) drives.push_back(std::move(*info));
  }
  return drives;
}

}  // namespace velmaris::drivehealth
