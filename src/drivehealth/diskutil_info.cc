/*
 * Turns the text of a diskutil info report into a DriveInfo. Values are found by key prefix on
 * trimmed lines, and byte counts are parsed from their parenthesised totals. The used share,
 * warnings and health status then follow from those counts. read_diskutil_info gets the text from
 * probe_drive_facts and passes it to drive_info_from_output.
 */
#include "drivehealth/diskutil_info.h"

#include <fmt/format.h>

#include "core/rounding.h"
#include "core/text/utf8_lossy.h"
#include "core/text/white_space.h"
#include "drivehealth/drive_facts_probe.h"

namespace velmaris::drivehealth {
namespace {

constexpr double kBytesPerGib = 1073741824.0;

bool contains(const std::optional<std::string>& value, std::string_view part) {
  return value && value->find(part) != std::string::npos;
}

// The preferred key's value, or the fallback's when the preferred is absent.
std::optional<std::string> value_or_fallback(std::string_view output, std::string_view preferred,
                                             std::string_view fallback) {
  std::optional<std::string> value = diskutil_value(output, preferred);
  if (value) return value;
  return diskutil_value(output, fallback);
}

std::string disk_type_of(const std::optional<std::string>& solid_state, const std::optional<std::string>& removable,
                         const std::optional<std::string>& protocol) {
  // Solid state is tested first, so a removable SSD is 'SSD', not 'External'; all tests are
  // substring matches on the raw values.
  if (contains(solid_state, "Yes")) return "SSD";
  if (contains(removable, "Removable") || contains(protocol, "USB")) return "External";
  return "HDD";
}

}  // namespace

double used_share(std::uint64_t used, std::uint64_t free) {
  // The sum is taken in 128 bits, so two values near the 64-bit limit cannot overflow.
  const unsigned __int128 whole = static_cast<unsigned __int128>(used) + free;
  if (whole == 0) return 0.0;
  // Tenths of a per cent, rounded up, in integers: 95.0 % stays 95.0.
  const unsigned __int128 tenths = (static_cast<unsigned __int128>(used) * 1000 + whole - 1) / whole;
  return static_cast<double>(static_cast<std::uint64_t>(tenths)) / 10.0;
}

std::optional<std::string> diskutil_value(std::string_view output, std::string_view key) {
  std::size_t start = 0;
  // Using <= lets a final line after the last newline be examined. The first trimmed line starting
  // with the key wins, and the key is matched as a plain prefix.
  while (start <= output.size()) {
    std::size_t end = output.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = output.size();
    const std::string_view line = text::trim_white_space(output.substr(start, end - start));
    if (line.starts_with(key)) return std::string(text::trim_white_space(line.substr(key.size())));
    if (last) break;
    start = end + 1;
  }
  return std::nullopt;
}

std::uint64_t parse_byte_count(std::string_view value) {
  std::string_view number = value;
  // For '500.1 GB (500107862016 Bytes)', only the text between '(' and 'Bytes' is kept; without
  // both markers, the whole value is parsed.
  if (const std::size_t open = value.find('('); open != std::string_view::npos) {
    if (const std::size_t bytes = value.find("Bytes", open + 1); bytes != std::string_view::npos) {
      number = value.substr(open + 1, bytes - open - 1);
    }
  }
  std::string digits;
  for (char c : text::trim_white_space(number)) {
    if (c != ',') digits.push_back(c);
  }
  std::string_view rest = digits;
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return 0;
  std::uint64_t count = 0;
  for (char c : rest) {
    // Any other character, such as the '.' of '12.5 GB', makes the result 0 instead of an error,
    // and so does a 64-bit overflow.
    if (c < '0' || c > '9') return 0;
    if (__builtin_mul_overflow(count, 10u, &count) || __builtin_add_overflow(count, c - '0', &count)) return 0;
  }
  return count;
}

DriveInfo drive_info_from_output(std::string_view mount_point, std::string_view raw_output) {
  const std::string output = text::utf8_lossy(raw_output);
  const std::optional<std::string> volume_name = diskutil_value(output, "Volume Name:");
  const std::optional<std::string> filesystem = value_or_fallback(output, "Type (Bundle):", "File System Personality:");
  const std::optional<std::string> total = value_or_fallback(output, "Container Total Space:", "Disk Size:");
  const std::optional<std::string> free = value_or_fallback(output, "Container Free Space:", "Volume Free Space:");
  const std::optional<std::string> used = diskutil_value(output, "Volume Used Space:");
  const std::optional<std::string> protocol = diskutil_value(output, "Protocol:");
  const std::optional<std::string> device_model = diskutil_value(output, "Device / Media Name:");
  const std::optional<std::string> removable = diskutil_value(output, "Removable Media:");
  const std::optional<std::string> read_only = diskutil_value(output, "Read-Only Volume:");
  const std::optional<std::string> solid_state = diskutil_value(output, "Solid State:");

  DriveInfo info;
  info.mount_point = std::string(mount_point);
  info.volume_name = volume_name.value_or(info.mount_point);
  info.filesystem = filesystem.value_or("");
  info.total_bytes = parse_byte_count(total.value_or(""));
  info.free_bytes = parse_byte_count(free.value_or(""));
  if (used) {
    info.used_bytes = parse_byte_count(*used);
  } else {
    // Without a used figure, used is total minus free, clamped to 0 when free exceeds total.
    info.used_bytes = info.free_bytes > info.total_bytes ? 0 : info.total_bytes - info.free_bytes;
  }
  // The share is of used plus free, not of the reported total: a total of 100, free of 3 and no
  // used line give 97.0 % and a critical warning.
  info.used_percentage = used_share(info.used_bytes, info.free_bytes);
  info.disk_type = disk_type_of(solid_state, removable, protocol);
  info.protocol = protocol.value_or("");
  info.device_model = device_model.value_or("");
  info.is_removable = contains(removable, "Removable");
  info.is_writable = !contains(read_only, "Yes");

  bool critical = false;
  if (info.used_percentage > 95.0) {
    info.warnings.push_back(
        fmt::format("Drive is {}% full \u2014 critically low space!", format_fixed(info.used_percentage, 1)));
    critical = true;
  } else if (info.used_percentage > 85.0) {
    info.warnings.push_back(
        fmt::format("Drive is {}% full \u2014 consider freeing space", format_fixed(info.used_percentage, 1)));
  }
  if (!info.is_writable) {
    info.warnings.push_back("Drive is read-only \u2014 cannot sync or modify files");
    critical = true;
  }
  const double free_gib = static_cast<double>(info.free_bytes) / kBytesPerGib;
  // A total of 0, as from a missing or unparsable size, suppresses the low-space warning.
  if (info.total_bytes != 0 && free_gib < 5.0) {
    info.warnings.push_back(fmt::format("Only {} GB free space remaining", format_fixed(free_gib, 1)));
  }
  // Critical comes only from being over 95 % full or read-only. Any other warning, even low free
  // space alone, gives Warning; with no warnings the status keeps its default.
  if (critical) {
    info.health_status = HealthStatus::kCritical;
  } else if (!info.warnings.empty()) {
    info.health_status = HealthStatus::kWarning;
  }
  return info;
}

Result<DriveInfo> read_diskutil_info(std::string_view path, const DriveSystem& system) {
  Result<std::string> output = probe_drive_facts(system, path);
  if (!output) return Err("Failed to run diskutil: {}", output.error());
  return drive_info_from_output(path, *output);
}

}  // namespace velmaris::drivehealth
