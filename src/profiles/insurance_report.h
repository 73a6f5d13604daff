#pragma once

// The insurance report: what it would cost to replace the library of one
// stored scan, how risky losing the drive would be, how long a rebuild would
// take, and backup advice. The page hands the report back whole to
// export_insurance_html (insurance_export.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

enum class RiskLevel : std::uint8_t { kLow, kMedium, kHigh, kCritical };
VELMARIS_ENUM_NAMED(RiskLevel, (kLow, "Low"), (kMedium, "Medium"), (kHigh, "High"), (kCritical, "Critical"));

// One line of the value breakdown: one media type that has files.
struct InsuranceCategory {
  std::string media_type;  // the display label ("Karaoke Tracks"), not the MediaType text
  std::uint64_t file_count = 0;
  std::uint64_t size_bytes = 0;
  double estimated_value_usd = 0.0;  // price_per_file × file_count, to cents
  double price_per_file = 0.0;
  std::string notes;  // "$0.30/file avg replacement cost"
};
VELMARIS_RECORD(InsuranceCategory, media_type, file_count, size_bytes, estimated_value_usd, price_per_file, notes);

struct InsuranceReport {
  std::string drive_name;
  std::string scan_id;
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::string total_size_display;    // "10.0 GB", "1.0 TB" (units of 2^30 and 2^40 bytes)
  double estimated_value_usd = 0.0;  // to cents
  double replacement_hours = 0.0;    // to tenths
  std::vector<InsuranceCategory> breakdown;
  RiskLevel risk_level = RiskLevel::kLow;
  std::string risk_message;
  std::vector<std::string> recommendations;
  std::string generated_at;  // RFC 3339 UTC, "+00:00"
};
VELMARIS_RECORD(InsuranceReport, drive_name, scan_id, total_files, total_size_bytes, total_size_display,
                estimated_value_usd, replacement_hours, breakdown, risk_level, risk_message, recommendations,
                generated_at);

}  // namespace velmaris

namespace velmaris::profiles {

// The figures of one scan that the report is made from. Per media type, in
// the order karaoke, music_video, audio, visual, other: the count of the scan
// row and the summed size of the scan's file rows of that type.
struct InsuranceFigures {
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::array<std::uint64_t, 5> counts{};
  std::array<std::uint64_t, 5> sizes{};
};

// The report of `figures`, stamped `now`. Pure.
//   value V = Σ price × count (karaoke 0.30, music video 1.50, audio 0.99,
//             visual 0.10, other 0.05), unrounded for the risk rating and the
//             advice; G = total_size_bytes / 2^30.
//   risk: Critical when G > 1000 or V > 10000, High when G > 500 or
//         V > 5000, Medium when V > 1000, else Low (all strictly greater).
//   display: G ≥ 1000 is written in TB (G / 1024), else in GB, one decimal,
//            ties to even.
// Stored values (the report's and each line's value, the hours) are rounded
// with halves away from zero.
InsuranceReport assess_insurance(std::string_view drive_name, std::string_view scan_id, const InsuranceFigures& figures,
                                 TimePoint now);

// Reads the scan `scan_id` from the profile database of `drive_name` (opened,
// and created when missing, by open_profile_db) and assesses it, stamped with
// `clock`. Writes nothing. Fails with open_profile_db's texts, or with
// "Scan not found: {}" (the database layer's text; "Query returned no rows"
// for an unknown id) when the scan row cannot be read. A failing size query
// is no failure: that line's size is 0.
[[nodiscard]] Result<InsuranceReport> generate_insurance_report(std::string_view scan_id, std::string_view drive_name,
                                                                const Clock& clock);

}  // namespace velmaris::profiles
