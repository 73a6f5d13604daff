#pragma once

// The disk behind a mounted file system, from sysfs: whether it is removable
// and solid state, its model, and how it is connected.

#include <optional>
#include <string>

#include "drivehealth/drive_system.h"
#include "drivehealth/mount_table.h"

namespace velmaris::drivehealth {

// What sysfs tells of a disk. A fact sysfs does not give is nullopt.
struct DiskFacts {
  std::optional<bool> removable;        // `removable` is "1"
  std::optional<bool> solid_state;      // `queue/rotational` is "0"
  std::optional<std::string> model;     // "vendor model", "model" (NVMe) or "name" (SD card) of `device/`
  std::optional<std::string> protocol;  // "USB 3.0", "SATA", "PCI-Express", "SD", "Disk Image", ...

  bool operator==(const DiskFacts&) const = default;
};

// Whether a block device holds `mount`: its device number has a major other
// than 0 (the file systems without a device, tmpfs, proc and the like, get
// numbers of major 0), or, for those with major 0 (btrfs, fuseblk), its
// source names a block device under "/dev/" that sysfs knows.
bool backed_by_block_device(const DriveSystem& system, const MountEntry& mount);

// The sysfs folder of the disk that holds `mount` ("/sys/devices/.../block/sdb"),
// or nullopt when it has none (tmpfs, a network file system) or sysfs does
// not know it.
//   - The device is /sys/dev/block/MAJ:MIN of the mount; a major of 0 (btrfs)
//     falls back to the mount source when it names a block device under
//     "/dev/" (through its links: "/dev/mapper/x" is "/dev/dm-0").
//   - A partition (a folder with a `partition` file) climbs to its disk.
//   - A device-mapper or md device (a non-empty `slaves/`) follows its first
//     slave, by name, down to a disk (LUKS on a USB partition gives the USB disk).
std::optional<std::string> disk_folder(const DriveSystem& system, const MountEntry& mount);

// The facts of the disk in `folder` (a result of disk_folder). Protocol, by
// the folder's path: under a USB device "USB 2.0", "USB 3.0", "USB 3.1" or
// "USB 3.2" by the nearest USB device's `speed` (480, 5000, 10000, 20000
// Mbit/s), plain "USB" for any other speed; else under an ATA port "SATA",
// NVMe "PCI-Express", an MMC host "SD", a loop device "Disk Image".
DiskFacts read_disk_facts(const DriveSystem& system, const std::string& folder);

}  // namespace velmaris::drivehealth
