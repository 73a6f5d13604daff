#pragma once

// The drive facts of a path as key-value lines, the keys being those that
// `read_diskutil_info` (diskutil_info.h) reads:
//
//   Volume Name: DJ Gigs
//   Type (Bundle): exfat
//   Container Total Space: (1000169537536 Bytes)
//   Container Free Space: (431964684288 Bytes)
//   Volume Used Space: (518144483328 Bytes)
//   Read-Only Volume: No
//   Removable Media: Fixed
//   Solid State: Yes
//   Device / Media Name: Samsung PSSD T7
//   Protocol: USB 3.1
//
// A fact that cannot be found is left out, so the reader's defaults apply: a
// tmpfs has the first six lines only, "/" has no "Volume Name:".

#include <string>
#include <string_view>

#include "core/result.h"
#include "drivehealth/drive_system.h"

namespace velmaris::drivehealth {

// The facts of `path` (any path; its mount is found through its real path):
//   - the mount: the entry of /proc/self/mountinfo that holds the real path
//     (mount_table.h);
//   - "Volume Name:" the mount point's last component (none for "/");
//     "Type (Bundle):" the file-system type;
//   - "Container Total Space:", "Container Free Space:", "Volume Used Space:"
//     and "Read-Only Volume:" from statvfs of the path, as `df` reads it
//     (drive_system.h: free is what a user can still write, used what is
//     taken; the blocks kept for root are neither);
//   - "Removable Media:" (Removable or Fixed), "Solid State:" (Yes or No),
//     "Device / Media Name:" and "Protocol:" from the disk (block_device.h).
// Line breaks inside a value (a mount point may hold one) become spaces, so
// that every value stays on its own line.
// A path that statvfs cannot read gives the empty text. Fails with the
// operating system's text when the mount table cannot be read. Reads only.
[[nodiscard]] Result<std::string> probe_drive_facts(const DriveSystem& system, std::string_view path);

}  // namespace velmaris::drivehealth
