/*
 * Turns the per-brand counts of one scan's karaoke files into a brand report. analyze_brand_health
 * queries the profile database for the groups, largest first, and hands them to
 * assess_brand_health, which separates the unbranded groups, rates each brand, computes shares in
 * a second pass once the total is known, picks the top and weakest brands and ends with recommend.
 * Both the top and the weakest brand depend on the groups arriving in descending count order.
 */
#include "gigs/brand_health.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "db/profile_db.h"
#include "db/sqlite_statement.h"

namespace velmaris::gigs {
namespace {

// The query's COALESCE names NULL brands "Unknown", so a NULL group and a stored "Unknown" group
// reach this test as two groups with the same name, and both count as unbranded.
bool is_unbranded(std::string_view brand) { return brand.empty() || brand == "Unknown"; }

// round(part ÷ whole × scale), halves away from zero.
double rounded_share(std::uint64_t part, std::uint64_t whole, double scale) {
  // `whole` must be nonzero; each caller checks the total before calling.
  return std::round(static_cast<double>(part) / static_cast<double>(whole) * scale);
}

std::vector<std::string> recommend(const BrandHealth& health) {
  const std::uint64_t total = health.total_karaoke_files;
  // This early return also keeps rounded_share below from dividing by zero.
  if (total == 0) return {"No karaoke files detected on this drive."};
  std::vector<std::string> advice;
  // Counts only branded groups, so a drive whose karaoke files are all unbranded also gets this
  // advice.
  if (health.brands.size() < 3) {
    advice.emplace_back(
        "Limited brand variety. Consider adding tracks from more manufacturers for wider song selection.");
  }
  // Integer quarter: with total 10 the limit is 2, so 3 unbranded files trigger it and print
  // round(30.0) = 30%.
  if (health.unbranded_count > total / 4) {
    advice.push_back(
        fmt::format("{}% of karaoke files have no brand detected. These may be custom rips or unnamed downloads.",
                    static_cast<std::uint64_t>(rounded_share(health.unbranded_count, total, 100.0))));
  }
  for (const BrandStat& brand : health.brands) {
    if (brand.quality_rating == QualityRating::kWeak && brand.file_count > 10) {
      advice.push_back(
          fmt::format("{}: Only {} tracks. Consider expanding this brand's catalog.", brand.brand, brand.file_count));
    }
  }
  const bool heavy = std::any_of(health.brands.begin(), health.brands.end(),
                                 [&](const BrandStat& brand) { return brand.file_count > total / 2; });
  if (heavy) {
    advice.emplace_back(
        "Library is heavily weighted toward one brand. Diversifying reduces risk if licensing changes.");
  }
  return advice;
}

}  // namespace

QualityRating rate_brand(std::uint64_t file_count) {
  // Limits are inclusive: 1000 files is Excellent, 999 Good, 100 Fair, 99 Weak.
  if (file_count >= 1000) return QualityRating::kExcellent;
  if (file_count >= 500) return QualityRating::kGood;
  if (file_count >= 100) return QualityRating::kFair;
  return QualityRating::kWeak;
}

BrandHealth assess_brand_health(std::string_view drive_name, std::string_view scan_id, std::vector<BrandGroup> groups) {
  BrandHealth health;
  health.drive_name = drive_name;
  health.scan_id = scan_id;
  // `groups` is owned by value, so each brand string can be moved into the report.
  for (BrandGroup& group : groups) {
    health.total_karaoke_files += group.file_count;
    if (is_unbranded(group.brand)) {
      health.unbranded_count += group.file_count;
      continue;
    }
    const QualityRating rating = rate_brand(group.file_count);
    // The share stays 0.0 here because the total is complete only after every group has been
    // added.
    health.brands.push_back(BrandStat{std::move(group.brand), group.file_count, group.total_bytes, 0.0, rating});
  }
  if (health.total_karaoke_files != 0) {
    for (BrandStat& brand : health.brands) {
      // For 2 files of 3: round(666.67) = 667, then 66.7.
      brand.percentage_of_library = rounded_share(brand.file_count, health.total_karaoke_files, 1000.0) / 10.0;
    }
  }
  health.total_brands_detected = static_cast<std::uint32_t>(health.brands.size());
  if (!health.brands.empty()) health.top_brand = health.brands.front().brand;
  // Searching from the back of a descending list finds the smallest brand above 10 files; with
  // none above 10 weakest_brand stays empty.
  const auto weakest = std::find_if(health.brands.rbegin(), health.brands.rend(),
                                    [](const BrandStat& brand) { return brand.file_count > 10; });
  if (weakest != health.brands.rend()) health.weakest_brand = weakest->brand;
  health.recommendations = recommend(health);
  return health;
}

Result<BrandHealth> analyze_brand_health(db::Connection& db, std::string_view scan_id, std::string_view drive_name) {
  // Equal counts are ordered by brand text, so the answer is the same on
  // every run.
  Result<db::Statement> query = db.prepare(
      "SELECT COALESCE(brand, 'Unknown'), COUNT(*), COALESCE(SUM(size_bytes), 0)\n"
      "FROM media_files\n"
      "WHERE scan_id = ?1 AND media_type = 'karaoke'\n"
      "GROUP BY brand\n"
      "ORDER BY COUNT(*) DESC, brand");
  if (!query) return Err("Query error: {}", query.error());
  // ?1 is the only parameter; a bind failure is reported like a prepare failure.
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  std::vector<BrandGroup> groups;
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err("Row error: {}", row.error());
    if (!*row) break;
    Result<std::string> brand = query->text(0);
    if (!brand) return Err("Row error: {}", brand.error());
    Result<std::uint64_t> count = query->uint64(1);
    if (!count) return Err("Row error: {}", count.error());
    // SUM is NULL when every size in a group is NULL; COALESCE turns that into 0, so this read
    // does not fail on it.
    Result<std::uint64_t> bytes = query->uint64(2);
    if (!bytes) return Err("Row error: {}", bytes.error());
    groups.push_back(BrandGroup{std::move(*brand), *count, *bytes});
  }
  return assess_brand_health(drive_name, scan_id, std::move(groups));
}

Result<BrandHealth> analyze_brand_health(std::string_view scan_id, std::string_view drive_name) {
  // The connection is local, so it lives only for this call.
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  return analyze_brand_health(*db, scan_id, drive_name);
}

}  // namespace velmaris::gigs
