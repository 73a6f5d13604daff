#pragma once

// Storage-upgrade advice for one drive from a few of its facts (those a
// DriveInfo carries): fixed rules on how full and how large it is and on its
// connection and disk type.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"

namespace velmaris {

enum class Priority : std::uint8_t { kCritical, kHigh, kMedium, kLow };
VELMARIS_ENUM_NAMED(Priority, (kCritical, "Critical"), (kHigh, "High"), (kMedium, "Medium"), (kLow, "Low"));

struct HardwareRecommendation {
  std::string category;
  std::string product;
  std::string reason;
  std::string estimated_price;  // "$99-$129"
  std::string speed_improvement;
  Priority priority = Priority::kLow;
};
VELMARIS_RECORD(HardwareRecommendation, category, product, reason, estimated_price, speed_improvement, priority);

struct HardwareAdvice {
  std::string current_drive;
  std::string current_protocol;
  std::string current_type;
  double current_size_gb = 0.0;  // total bytes ÷ 2^30, one decimal (halves away from zero)
  double used_percentage = 0.0;
  std::vector<HardwareRecommendation> recommendations;  // never empty
  std::vector<std::string> warnings;                    // at most two
};
VELMARIS_RECORD(HardwareAdvice, current_drive, current_protocol, current_type, current_size_gb, used_percentage,
                recommendations, warnings);

}  // namespace velmaris

namespace velmaris::drivehealth {

// The advice for a drive. With GB = total_bytes ÷ 2^30 and P = used
// percentage, strict comparisons and case-sensitive substring tests, these
// rules in order, each adding at most one warning and one recommendation:
//   1. P > 90: warning "Drive is {:.0}% full — running out of space!" (ties to
//      even), Critical "Storage Upgrade" (a 2TB drive below 1000 GB, else 4TB);
//   2. protocol contains "USB" and no "3": warning "Drive connected via USB
//      2.0 — 10x slower than USB 3.0!", High "Speed Upgrade";
//   3. disk type contains "HDD", or neither it contains "SSD" nor the protocol
//      "Thunderbolt": High "SSD Upgrade";
//   4. GB > 2000 and the protocol without "Thunderbolt": Medium "Pro Upgrade";
//   5. GB > 500: Medium "Backup" (4TB above 2000 GB, 2TB above 1000, else 1TB);
//   6. none of the above: Low "Maintenance".
// Pure; touches no file and runs nothing.
HardwareAdvice recommend_hardware(std::string_view protocol, std::string_view disk_type, std::uint64_t total_bytes,
                                  double used_percentage, std::string_view drive_name);

}  // namespace velmaris::drivehealth
