#pragma once

// The mount table of /proc/self/mountinfo: which file system holds a path,
// and which mounts can be reached at all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmaris::drivehealth {

inline constexpr std::string_view kMountInfoPath = "/proc/self/mountinfo";

// One line of mountinfo, its escapes decoded.
struct MountEntry {
  std::uint32_t id = 0;
  std::uint32_t parent_id = 0;  // the mount this one is mounted on
  std::string mount_point;      // "/media/dj/DJ Gigs"
  std::uint32_t major = 0;      // of the device; 0 for file systems without one (tmpfs, btrfs)
  std::uint32_t minor = 0;
  std::string fs_type;  // "ext4", "vfat", "fuse.sshfs"
  std::string source;   // "/dev/sdb1", "tmpfs"

  bool operator==(const MountEntry&) const = default;
};

// `field` with every backslash and three octal digits replaced by the byte
// they give (the kernel writes space, tab, line feed and backslash as \040,
// \011, \012 and \134); any other backslash stays as it is.
std::string decode_mount_escapes(std::string_view field);

// The entries of a mountinfo text, in the order listed. A line that does not
// have the form "id parent MAJ:MIN root mount-point options [optional...] -
// type source super-options" is skipped.
std::vector<MountEntry> parse_mount_info(std::string_view text);

// The entry holding `real_path` (absolute, links resolved): among the
// reachable entries (below), the one whose mount point is the longest
// component-wise prefix of the path ("/mnt/a" holds "/mnt/a/b", not
// "/mnt/ab"); of several on one mount point that is the last listed, since a
// later mount hides an earlier one. Null when none does.
const MountEntry* mount_holding(const std::vector<MountEntry>& entries, std::string_view real_path);

// The entries that a path can still reach, in the order listed. An entry is
// hidden when another is mounted over its root (an entry whose parent it is,
// on the same mount point), or when the place where it is mounted is covered:
// another mount of the same parent sits on a folder above its mount point (a
// file system mounted over "/mnt" after "/mnt/stick" hides it), or on the
// same mount point and is listed later, or the place of its parent (or of
// its parent's parent...) is covered. An entry whose parent is not listed
// (the root, or a mount outside the process's root) hangs from a place that
// counts as reached. So each mount point appears at most once.
std::vector<const MountEntry*> reachable_mounts(const std::vector<MountEntry>& entries);

// Whether `prefix` is `path` or one of the folders above it, component-wise.
bool is_path_prefix(std::string_view prefix, std::string_view path);

}  // namespace velmaris::drivehealth
