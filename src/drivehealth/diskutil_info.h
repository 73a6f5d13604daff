#pragma once

// Drive health: the facts of one volume, read from key-value lines of the form
// "Key: value" (drive_facts_probe.h writes them), with how full it is, its
// warnings and an overall rating. The rules below work on the text alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "drivehealth/drive_system.h"

namespace velmaris {

enum class HealthStatus : std::uint8_t { kHealthy, kWarning, kCritical };
VELMARIS_ENUM_NAMED(HealthStatus, (kHealthy, "Healthy"), (kWarning, "Warning"), (kCritical, "Critical"));

struct DriveInfo {
  std::string mount_point;        // the path the record was made for, unchanged
  std::string volume_name;        // "Volume Name:", else the path
  std::string filesystem;         // "Type (Bundle):", else "File System Personality:", else ""
  std::uint64_t total_bytes = 0;  // "Container Total Space:", else "Disk Size:"
  std::uint64_t free_bytes = 0;   // "Container Free Space:", else "Volume Free Space:"
  std::uint64_t used_bytes = 0;   // "Volume Used Space:", else total − free (0 when free is larger)
  double used_percentage = 0.0;   // used_share(used, free)
  std::string disk_type;          // "SSD", "External" or "HDD"
  std::string protocol;           // "Protocol:", else ""
  std::string device_model;       // "Device / Media Name:", else ""
  bool is_removable = false;      // "Removable Media:" contains "Removable"
  bool is_writable = true;        // false when "Read-Only Volume:" contains "Yes"
  HealthStatus health_status = HealthStatus::kHealthy;
  std::vector<std::string> warnings;
};
VELMARIS_RECORD(DriveInfo, mount_point, volume_name, filesystem, total_bytes, free_bytes, used_bytes, used_percentage,
                disk_type, protocol, device_model, is_removable, is_writable, health_status, warnings);

}  // namespace velmaris

namespace velmaris::drivehealth {

// The value of the first line of `output` that begins with `key` (case
// sensitive, colon included), after trimming the line of Unicode white space
// at both ends; the rest of that line after the key, trimmed likewise
// (possibly empty). Lines end at a line feed (a carriage return before it
// belongs to the break). nullopt when no line begins with the key.
std::optional<std::string> diskutil_value(std::string_view output, std::string_view key);

// The byte count of a size value: the text between the first "(" and the
// first "Bytes" after it when there is one ("500.1 GB (500107862016 Bytes)
// (exactly 976773168 512-Byte-Units)"), else the whole value; trimmed, every
// "," removed, read as an unsigned 64-bit decimal with one optional leading
// "+". Anything else (empty, "-", "12.5 GB", too large) gives 0.
std::uint64_t parse_byte_count(std::string_view value);

// How full a volume is, as `df` computes its Use%: used ÷ (used + free) ×
// 100, where free is what a user can still write (so the blocks kept for root
// count neither as used nor as free), rounded up to one decimal as `df`
// rounds up, so that a volume is never shown emptier than it is; 0 when both
// are 0. Where used is total − free, this is used ÷ total.
double used_share(std::uint64_t used, std::uint64_t free);

// The record of `mount_point` from its facts `output` (UTF-8; invalid
// sequences read as U+FFFD). A fallback key counts only when its preferred key
// is absent. disk_type: "SSD" when "Solid State:" contains "Yes"; else
// "External" when "Removable Media:" contains "Removable" or "Protocol:"
// contains "USB"; else "HDD". Warnings, in this order:
//   used > 95: "Drive is {:.1}% full — critically low space!";
//   else used > 85: "Drive is {:.1}% full — consider freeing space";
//   read-only: "Drive is read-only — cannot sync or modify files";
//   total ≠ 0 and free ÷ 2^30 < 5: "Only {:.1} GB free space remaining"
// ({:.1}: one decimal, ties to even). Critical with a "critically" or
// "read-only" warning, Warning with any other, else Healthy. Pure.
DriveInfo drive_info_from_output(std::string_view mount_point, std::string_view output);

// The record of `path` (unchanged in mount_point) from the facts that
// probe_drive_facts reads. A path the facts cannot be read for (statvfs
// fails: it does not exist) gives the record of an empty output: the path
// as volume name, zeros, "HDD", writable, Healthy. Fails with "Failed to run
// diskutil: {}" and the system's text when the mount table cannot be read.
[[nodiscard]] Result<DriveInfo> read_diskutil_info(std::string_view path, const DriveSystem& system);

}  // namespace velmaris::drivehealth
