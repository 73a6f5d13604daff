#pragma once

// What the drive facts are read from on Linux: /proc, /sys and statvfs,
// behind one interface whose every path is taken below a root folder, so that
// tests read fixture trees (a copy of the few /proc and /sys files they need,
// with sysfs's relative links) instead of the machine's.
//
// Paths are absolute paths of the system being read ("/proc/self/mountinfo",
// "/sys/dev/block/8:1"). Failures carry the operating system's text,
// "{description} (os error N)". Implementations are thread-safe.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace velmaris::drivehealth {

// statvfs of a path, in the figures `df` shows: the size of its file system
// (f_blocks × f_frsize), the bytes in use (f_blocks − f_bfree), the bytes an
// unprivileged user can still write (f_bavail × f_frsize; the blocks kept for
// root count as neither), each product capped at 2^64 − 1, and ST_RDONLY.
struct VolumeSpace {
  std::uint64_t total_bytes = 0;
  std::uint64_t used_bytes = 0;
  std::uint64_t free_bytes = 0;
  bool read_only = false;
};

class DriveSystem {
 public:
  virtual ~DriveSystem() = default;

  // The whole content of a file.
  virtual Result<std::string> read_file(const std::string& file) const = 0;
  // The path with every link, "." and ".." resolved (realpath(3)), as a path
  // of the system; fails when a component is missing.
  virtual Result<std::string> real_path(const std::string& file) const = 0;
  // The names in a folder, without "." and "..", sorted by byte order.
  virtual Result<std::vector<std::string>> list_folder(const std::string& folder) const = 0;
  // statvfs(3) of a path (links followed).
  virtual Result<VolumeSpace> volume_space(const std::string& path) const = 0;
};

// Reads the system whose "/" is the folder `root` ("" for the machine's own).
// A link met on the way is followed as the kernel does: a relative link (all
// of sysfs's) stays inside the root, an absolute one is taken from the
// machine's "/", and a path resolved outside the root fails with ENOENT's
// text.
class RootedDriveSystem : public DriveSystem {
 public:
  // REQUIRES: `root` is "" or an absolute path without a trailing "/". A
  // root reached through links is taken as its real path.
  explicit RootedDriveSystem(std::string root);

  Result<std::string> read_file(const std::string& file) const override;
  Result<std::string> real_path(const std::string& file) const override;
  Result<std::vector<std::string>> list_folder(const std::string& folder) const override;
  Result<VolumeSpace> volume_space(const std::string& path) const override;

 protected:
  // Where `file` of the system lies on the machine.
  std::string host_path(const std::string& file) const;

 private:
  std::string root_;
};

// The machine's own system (root ""). Process-wide, stateless.
const DriveSystem& host_drive_system();

}  // namespace velmaris::drivehealth
