/*
 * Applies the advice rules as a fixed sequence of independent checks. Each check appends to the
 * same recommendations and warnings lists, so items appear in rule order. Several thresholds share
 * the size in binary gigabytes, computed once. The maintenance item is added only when no earlier
 * rule added an item, which keeps the list non-empty.
 */
#include "drivehealth/hardware_recommendations.h"

#include <fmt/format.h>

#include "core/rounding.h"

namespace velmaris::drivehealth {
namespace {

constexpr double kBytesPerGib = 1073741824.0;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

HardwareAdvice recommend_hardware(std::string_view protocol, std::string_view disk_type, std::uint64_t total_bytes,
                                  double used_percentage, std::string_view drive_name) {
  // For example, 1000169537536 bytes ÷ 2^30 ≈ 931.5, so a drive sold as 1 TB falls below 1000 GB
  // and above 500 GB.
  const double size_gb = static_cast<double>(total_bytes) / kBytesPerGib;
  HardwareAdvice advice;
  advice.current_drive = std::string(drive_name);
  advice.current_protocol = std::string(protocol);
  advice.current_type = std::string(disk_type);
  // Only the stored field is rounded; every comparison below uses the unrounded size_gb.
  advice.current_size_gb = round_half_away(size_gb, 1);
  advice.used_percentage = used_percentage;
  auto& items = advice.recommendations;

  // Strictly above: exactly 90.0 adds neither the warning nor the item.
  if (used_percentage > 90.0) {
    advice.warnings.push_back(
        fmt::format("Drive is {}% full \u2014 running out of space!", format_fixed(used_percentage, 0)));
    // A drive under 1000 GB is offered the 2TB product at the lower price, any larger one the 4TB
    // product.
    const bool smaller = size_gb < 1000.0;
    items.push_back({"Storage Upgrade", smaller ? "Samsung T7 2TB" : "Samsung T7 Shield 4TB",
                     "Your drive is almost full. Upgrade to a larger SSD for room to grow.",
                     smaller ? "$99-$129" : "$199-$249", "Same speed, more space", Priority::kCritical});
  }
  // "USB 3.1" contains a "3" and passes, while "USB" alone or "USB 2.0" triggers the warning and
  // the item.
  if (contains(protocol, "USB") && !contains(protocol, "3")) {
    advice.warnings.push_back("Drive connected via USB 2.0 \u2014 10x slower than USB 3.0!");
    items.push_back({"Speed Upgrade", "USB 3.0/3.1 SSD (Samsung T7, SanDisk Extreme)",
                     "USB 2.0 maxes out at 35 MB/s. USB 3.0 SSDs hit 500+ MB/s. Syncs that take 2 hours would take "
                     "12 minutes.",
                     "$79-$149", "10-15x faster syncs", Priority::kHigh});
  }
  const bool thunderbolt = contains(protocol, "Thunderbolt");
  // An empty disk type on a protocol without "Thunderbolt" gets this item; a type containing "SSD"
  // is skipped on any protocol, as is a type with neither "HDD" nor "SSD" on Thunderbolt.
  if (contains(disk_type, "HDD") || (!contains(disk_type, "SSD") && !thunderbolt)) {
    items.push_back({"SSD Upgrade", "Samsung T7 or SanDisk Extreme Portable SSD",
                     "Spinning hard drives are slow and fragile. SSDs are 5x faster, shock-proof, and silent.",
                     "$79-$199 depending on size", "5x faster reads, shock-proof", Priority::kHigh});
  }
  if (size_gb > 2000.0 && !thunderbolt) {
    items.push_back({"Pro Upgrade", "Thunderbolt 3/4 NVMe enclosure + NVMe SSD",
                     "For libraries over 2TB, Thunderbolt gives you 2,000+ MB/s \u2014 4x faster than USB 3.0 SSDs.",
                     "$150-$300", "4x faster than USB 3.0 SSD", Priority::kMedium});
  }
  if (size_gb > 500.0) {
    // For example, 1500 GB picks "2TB", and exactly 2000 GB also picks "2TB" because the
    // comparisons are strict.
    const char* capacity = size_gb > 2000.0 ? "4TB" : size_gb > 1000.0 ? "2TB" : "1TB";
    items.push_back({"Backup", fmt::format("Second {} SSD for backup", capacity),
                     "Your library is valuable. A backup drive ensures you never lose your investment. Use Velmaris "
                     "Compare to verify backups.",
                     size_gb > 2000.0 ? "$199-$249" : "$79-$129", "Peace of mind", Priority::kMedium});
  }
  // Warnings do not count here; only an empty item list adds this entry.
  if (items.empty()) {
    items.push_back({"Maintenance", "Current setup looks good",
                     "No urgent upgrades needed. Keep running Ziz-Evare checks and maintaining backups.", "\u2014",
                     "\u2014", Priority::kLow});
  }
  return advice;
}

}  // namespace velmaris::drivehealth
