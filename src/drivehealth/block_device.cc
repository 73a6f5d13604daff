/*
 * Finds the disk under a mount by walking sysfs through a DriveSystem, then reads that disk's
 * facts. device_folder resolves the mount to its block device folder. disk_folder climbs from
 * partitions and follows stacked devices down to a disk, and read_disk_facts reads flags and a
 * model there and infers the connection from the path's components. A sysfs read that fails
 * becomes nullopt, not an error.
 */
#include "drivehealth/block_device.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "core/text/white_space.h"

namespace velmaris::drivehealth {
namespace {

// Deeper stacks than this (dm on md on dm ...) are not followed.
constexpr int kMaxStackDepth = 16;

// A sysfs value: the file's content trimmed; nullopt when it cannot be read.
std::optional<std::string> sysfs_value(const DriveSystem& system, const std::string& file) {
  Result<std::string> content = system.read_file(file);
  if (!content) return std::nullopt;
  return std::string(text::trim_white_space(*content));
}

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // A path with no slash, or only a leading one, has the root as parent: '/sys' gives '/', which
  // ends the climb in usb_protocol.
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Empty parts between repeated slashes are skipped: '/sys//block' gives 'sys' and 'block'.
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "usb1" (a root hub) or "ata3" (an ATA port).
bool is_numbered(std::string_view component, std::string_view prefix) {
  return component.starts_with(prefix) && is_digits(component.substr(prefix.size()));
}

// The sysfs folder of a block device named in /sys/class/block.
std::optional<std::string> class_block_folder(const DriveSystem& system, std::string_view name) {
  Result<std::string> folder = system.real_path(fmt::format("/sys/class/block/{}", name));
  if (!folder) return std::nullopt;
  return *folder;
}

// The block device folder of a mount, before climbing to its disk.
std::optional<std::string> device_folder(const DriveSystem& system, const MountEntry& mount) {
  // A non-zero major is resolved only through /sys/dev/block; if that fails, there is no fallback
  // to the source.
  if (mount.major != 0) {
    Result<std::string> folder = system.real_path(fmt::format("/sys/dev/block/{}:{}", mount.major, mount.minor));
    if (folder) return *folder;
    return std::nullopt;
  }
  if (!mount.source.starts_with("/dev/")) return std::nullopt;
  Result<std::string> node = system.real_path(mount.source);
  // When the source's links cannot be resolved, the source's own last component is looked up
  // instead.
  const std::string_view name = last_component(node ? std::string_view(*node) : std::string_view(mount.source));
  if (name.empty()) return std::nullopt;
  return class_block_folder(system, name);
}

std::optional<std::string> usb_protocol(const DriveSystem& system, std::string_view folder) {
  bool under_usb = false;
  // The USB test covers the whole path: any root hub component such as 'usb2' makes the disk a USB
  // one.
  for (std::string_view part : components(folder)) under_usb = under_usb || is_numbered(part, "usb");
  if (!under_usb) return std::nullopt;
  // The nearest folder above the disk with a `speed` is the USB device (its
  // interfaces, "2-1:1.0", and the SCSI host and target folders have none).
  for (std::string ancestor = parent_of(folder); ancestor != "/" && ancestor != "/sys";
       ancestor = parent_of(ancestor)) {
    const std::optional<std::string> speed = sysfs_value(system, ancestor + "/speed");
    if (!speed) continue;
    if (*speed == "480") return "USB 2.0";
    if (*speed == "5000") return "USB 3.0";
    if (*speed == "10000") return "USB 3.1";
    if (*speed == "20000") return "USB 3.2";
    return "USB";
  }
  // No readable speed above the disk still gives plain USB, since the path lies under a root hub.
  return "USB";
}

std::optional<std::string> protocol_of(const DriveSystem& system, std::string_view folder) {
  if (std::optional<std::string> usb = usb_protocol(system, folder)) return usb;
  const std::string_view disk = last_component(folder);
  // Components are checked in path order, so the first ATA port, nvme or mmc_host folder decides;
  // the disk's own name is only a fallback.
  for (std::string_view part : components(folder)) {
    if (is_numbered(part, "ata")) return "SATA";
    if (part == "nvme") return "PCI-Express";
    if (part == "mmc_host") return "SD";
  }
  if (disk.starts_with("nvme")) return "PCI-Express";
  if (disk.starts_with("mmcblk")) return "SD";
  if (disk.starts_with("loop")) return "Disk Image";
  return std::nullopt;
}

std::optional<std::string> model_of(const DriveSystem& system, const std::string& folder) {
  const std::optional<std::string> model = sysfs_value(system, folder + "/device/model");
  // An empty value counts as absent, so an empty model falls through to `name`, and an empty
  // vendor leaves the model alone.
  if (model && !model->empty()) {
    const std::optional<std::string> vendor = sysfs_value(system, folder + "/device/vendor");
    if (vendor && !vendor->empty()) return fmt::format("{} {}", *vendor, *model);
    return model;
  }
  std::optional<std::string> name = sysfs_value(system, folder + "/device/name");
  if (name && !name->empty()) return name;
  return std::nullopt;
}

}  // namespace

bool backed_by_block_device(const DriveSystem& system, const MountEntry& mount) {
  return mount.major != 0 || device_folder(system, mount).has_value();
}

std::optional<std::string> disk_folder(const DriveSystem& system, const MountEntry& mount) {
  std::optional<std::string> folder = device_folder(system, mount);
  for (int depth = 0; folder && depth < kMaxStackDepth; ++depth) {
    if (system.read_file(*folder + "/partition")) {
      folder = parent_of(*folder);
      continue;
    }
    Result<std::vector<std::string>> slaves = system.list_folder(*folder + "/slaves");
    // A device whose slaves list is unreadable or empty is taken as the disk itself.
    if (!slaves || slaves->empty()) return folder;
    // Only the first name list_folder returns is followed. A name that /sys/class/block cannot
    // resolve ends the loop with nullopt, as does passing kMaxStackDepth steps without settling.
    folder = class_block_folder(system, slaves->front());
  }
  return std::nullopt;
}

DiskFacts read_disk_facts(const DriveSystem& system, const std::string& folder) {
  DiskFacts facts;
  if (const std::optional<std::string> removable = sysfs_value(system, folder + "/removable")) {
    // Any value other than '1' or '0' leaves the fact unset, not false.
    if (*removable == "1" || *removable == "0") facts.removable = *removable == "1";
  }
  if (const std::optional<std::string> rotational = sysfs_value(system, folder + "/queue/rotational")) {
    if (*rotational == "1" || *rotational == "0") facts.solid_state = *rotational == "0";
  }
  facts.model = model_of(system, folder);
  facts.protocol = protocol_of(system, folder);
  return facts;
}

}  // namespace velmaris::drivehealth
