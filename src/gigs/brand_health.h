#pragma once

// The karaoke library of one scan by manufacturer: each brand's tracks,
// bytes, share and rating, the unbranded files, and advice.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris {

enum class QualityRating : std::uint8_t { kExcellent, kGood, kFair, kWeak };
VELMARIS_ENUM_NAMED(QualityRating, (kExcellent, "Excellent"), (kGood, "Good"), (kFair, "Fair"), (kWeak, "Weak"));

struct BrandStat {
  std::string brand;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
  double percentage_of_library = 0.0;  // of all karaoke files, unbranded included; one decimal
  QualityRating quality_rating = QualityRating::kWeak;
};
VELMARIS_RECORD(BrandStat, brand, file_count, total_bytes, percentage_of_library, quality_rating);

struct BrandHealth {
  std::string drive_name;  // as given
  std::string scan_id;     // as given
  std::uint64_t total_karaoke_files = 0;
  std::uint32_t total_brands_detected = 0;
  std::vector<BrandStat> brands;  // largest first
  std::uint64_t unbranded_count = 0;
  std::optional<std::string> top_brand;      // the first of `brands`
  std::optional<std::string> weakest_brand;  // the last of `brands` with more than 10 files
  std::vector<std::string> recommendations;
};
VELMARIS_RECORD(BrandHealth, drive_name, scan_id, total_karaoke_files, total_brands_detected, brands, unbranded_count,
                top_brand, weakest_brand, recommendations);

}  // namespace velmaris

namespace velmaris::gigs {

// One group of the scan's karaoke files by stored brand, as the query gives
// it: "Unknown" for the files without a brand.
struct BrandGroup {
  std::string brand;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
};

// 1000 files on: Excellent; 500: Good; 100: Fair; fewer: Weak.
QualityRating rate_brand(std::uint64_t file_count);

// The report of `groups`, which come largest first. A group whose brand is
// empty or exactly "Unknown" (byte for byte: "unknown" is a brand) counts as
// unbranded. Shares are round(count ÷ total × 1000) ÷ 10, halves away from
// zero. Recommendations, in this order, each when it holds:
//   no karaoke file at all: only "No karaoke files detected on this drive."
//   fewer than 3 brands: the limited-variety advice
//   more than total / 4 (integer division) unbranded: "{}% of karaoke files
//     have no brand detected. …" with the share rounded to a whole number
//   each Weak brand with more than 10 files: "{}: Only {} tracks. …"
//   any brand with more than total / 2 files: the heavily-weighted advice
BrandHealth assess_brand_health(std::string_view drive_name, std::string_view scan_id, std::vector<BrandGroup> groups);

// Groups the scan's karaoke files (corrupt ones too) of the profile database
// of `drive_name` (open_profile_db: created when missing, its texts returned
// unchanged) by brand, most files first and equal counts by brand text, and
// assesses them. An unknown scan is no error: no karaoke file. Only reads.
// Fails with "Query error: {}" (the statement cannot be prepared or bound)
// or "Row error: {}" (a row cannot be fetched or read), never with part of
// the groups.
[[nodiscard]] Result<BrandHealth> analyze_brand_health(std::string_view scan_id, std::string_view drive_name);

// The same on an open profile database.
[[nodiscard]] Result<BrandHealth> analyze_brand_health(db::Connection& db, std::string_view scan_id,
                                                       std::string_view drive_name);

}  // namespace velmaris::gigs
