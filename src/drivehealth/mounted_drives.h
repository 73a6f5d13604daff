#pragma once

// The drives mounted on the machine: every reachable mount point below one of
// the volumes roots, each with its drive facts.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "drivehealth/diskutil_info.h"
#include "drivehealth/drive_system.h"
#include "drivehealth/mount_table.h"

namespace velmaris::drivehealth {

// Where external volumes are mounted; the page tests the same list
// (ui/src/lib/volumes.ts): keep the two equal.
inline constexpr std::string_view kVolumeRoots[] = {"/Volumes/", "/media/", "/run/media/", "/mnt/"};

// The mount points of `entries` that list_mounted_drives examines: those of
// reachable entries (mount_table.h) strictly below a volumes root, without
// "/Volumes/Recovery" and "/Volumes/Macintosh HD", each once, in byte order.
std::vector<std::string> volume_mount_points(const std::vector<MountEntry>& entries);

// Whether `mount` holds a drive: a block device backs it
// (backed_by_block_device: a disk, partition, card, disk image, encrypted or
// RAID volume), or it is a network share (NFS, SMB, sshfs and the like).
// Never a memory or system file system (a tmpfs under /mnt is no drive).
bool is_drive(const DriveSystem& system, const MountEntry& mount);

// The record (read_diskutil_info) of every mount point volume_mount_points
// gives for the current mount table whose mount is_drive, in that order; a
// mount point whose facts fail is left out. Fails with "Failed to list /Volumes: {}" and the system's
// text when the mount table cannot be read. Reads only; like any reader of
// it, statvfs of a network mount whose server is gone may block.
[[nodiscard]] Result<std::vector<DriveInfo>> list_mounted_drives(const DriveSystem& system);

}  // namespace velmaris::drivehealth
