/*
 * Builds the "Key: value" text that the volume record reader parses, in stages. It reads the mount
 * table first, then statvfs of the path, then resolves the real path to choose the mount that
 * holds it, and last reads the facts of that mount's disk. Each stage that cannot go on returns
 * what is written so far, so the text runs from the space lines alone up to the full disk facts.
 */
#include "drivehealth/drive_facts_probe.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "drivehealth/block_device.h"
#include "drivehealth/mount_table.h"

namespace velmaris::drivehealth {
namespace {

// Both line-break bytes become spaces, so a value such as a mount point holding "\n" cannot start
// a new line that the reader would take as a key.
void add_line(std::string& out, std::string_view key, std::string_view value) {
  std::string one_line(value);
  std::ranges::replace(one_line, '\n', ' ');
  std::ranges::replace(one_line, '\r', ' ');
  fmt::format_to(std::back_inserter(out), "{} {}\n", key, one_line);
}

std::string_view yes_no(bool value) { return value ? "Yes" : "No"; }

}  // namespace

Result<std::string> probe_drive_facts(const DriveSystem& system, std::string_view path) {
  Result<std::string> mount_info = system.read_file(std::string(kMountInfoPath));
  // The mount table is read before the path is checked, so an unreadable table fails even for a
  // path that does not exist.
  if (!mount_info) return Err(mount_info.error());

  const std::string given(path);
  Result<VolumeSpace> space = system.volume_space(given);
  // A path statvfs cannot read gives empty text rather than an error, and the reader falls back to
  // its defaults.
  if (!space) return std::string();
  // statvfs read the path, so it exists; a real path that still cannot be
  // made (a folder on the way without search permission) leaves the path
  // as given.
  Result<std::string> real = system.real_path(given);
  const std::string real_path = real ? *real : given;

  const std::vector<MountEntry> entries = parse_mount_info(*mount_info);
  const MountEntry* mount = mount_holding(entries, real_path);

  std::string out;
  if (mount != nullptr) {
    const std::string& point = mount->mount_point;
    // For "/mnt/DJ Gigs", rfind finds the last slash and the name is "DJ Gigs"; "/" is skipped
    // because its name would be empty.
    if (point != "/") add_line(out, "Volume Name:", point.substr(point.rfind('/') + 1));
    add_line(out, "Type (Bundle):", mount->fs_type);
  }
  // Each size is wrapped as "(N Bytes)" so that parse_byte_count takes the number between the
  // parenthesis and "Bytes".
  add_line(out, "Container Total Space:", fmt::format("({} Bytes)", space->total_bytes));
  add_line(out, "Container Free Space:", fmt::format("({} Bytes)", space->free_bytes));
  add_line(out, "Volume Used Space:", fmt::format("({} Bytes)", space->used_bytes));
  add_line(out, "Read-Only Volume:", yes_no(space->read_only));
  if (mount == nullptr) return out;

  const std::optional<std::string> disk = disk_folder(system, *mount);
  if (!disk) return out;
  const DiskFacts facts = read_disk_facts(system, *disk);
  // Each disk fact is written only when known, so an absent one keeps the reader's default.
  if (facts.removable) add_line(out, "Removable Media:", *facts.removable ? "Removable" : "Fixed");
  if (facts.solid_state) add_line(out, "Solid State:", yes_no(*facts.solid_state));
  if (facts.model) add_line(out, "Device / Media Name:", *facts.model);
  if (facts.protocol) add_line(out, "Protocol:", *facts.protocol);
  return out;
}

}  // namespace velmaris::drivehealth
