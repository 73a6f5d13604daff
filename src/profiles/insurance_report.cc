/*
 * Builds the insurance report of one scan in two stages. generate_insurance_report opens the
 * drive's profile database and reads the scan row's totals and per-type counts. It then sums each
 * type's file sizes with one query per price-table entry. assess_insurance turns those figures
 * into priced breakdown lines, a risk rating, advice, a size display and a rebuild time, without
 * touching the database. kPriceTable's order ties together the counts and sizes arrays, the
 * query's column order and the breakdown order.
 */
#include "profiles/insurance_report.h"

#include <fmt/format.h>

#include <cstddef>

#include "core/report_format.h"
#include "core/rounding.h"
#include "core/time_format.h"
#include "db/profile_db.h"
#include "db/sqlite_statement.h"

namespace velmaris::profiles {
namespace {

// media_type matches the media_type column of media_files; label is the text shown on the
// breakdown line.
struct PricedType {
  std::string_view media_type;  // the MediaType text stored with each file
  std::string_view label;
  double price_per_file;
};

// Breakdown order; InsuranceFigures keeps its counts and sizes in this order.
constexpr std::array<PricedType, 5> kPriceTable{{
    {"karaoke", "Karaoke Tracks", 0.30},
    {"music_video", "Music Videos", 1.50},
    {"audio", "Audio Files", 0.99},
    {"visual", "Visual Assets", 0.10},
    {"other", "Other Files", 0.05},
}};

// The risk thresholds are in units of 2^30 bytes, so "G > 500" means more than 536,870,912,000
// bytes.
constexpr double kGibibyte = 1024.0 * 1024.0 * 1024.0;
// Half a minute per file: 12,000 files give 6,000 minutes, stored as 100.0 hours.
constexpr double kMinutesPerFile = 0.5;

double round2(double value) { return round_half_away(value, 2); }
double round1(double value) { return round_half_away(value, 1); }

struct Risk {
  RiskLevel level;
  std::string message;
};

// The checks run from the most severe down and the first match wins. For example, 600 GiB worth
// $800 is High through G > 500 alone, and Medium depends on the value only. The dollars shown are
// the unrounded value formatted with no decimals.
Risk rate_risk(double gibibytes, double value) {
  const std::string dollars = format_fixed(value, 0);
  if (gibibytes > 1000 || value > 10000) {
    return {RiskLevel::kCritical,
            fmt::format("CRITICAL: This drive contains ${} in content. A drive failure would be devastating. "
                        "Immediate backup required.",
                        dollars)};
  }
  if (gibibytes > 500 || value > 5000) {
    return {
        RiskLevel::kHigh,
        fmt::format("HIGH RISK: ${} in content at risk. Strongly recommend maintaining a verified backup.", dollars)};
  }
  if (value > 1000) {
    return {RiskLevel::kMedium,
            fmt::format("MEDIUM: ${} in content. A backup would save significant time and money if this drive "
                        "fails.",
                        dollars)};
  }
  return {RiskLevel::kLow, "LOW: Small library. Replacement would be manageable but still worth backing up."};
}

// Each threshold adds its line independently: $3,000 with 20,000 karaoke tracks gets the first
// three lines. The last two lines are always appended, so the list is never empty.
std::vector<std::string> recommend(double value, std::uint64_t karaoke_count, std::uint64_t total_files) {
  std::vector<std::string> advice;
  if (value > 500) advice.emplace_back("Maintain at least one verified backup copy of this drive");
  if (value > 2000) advice.emplace_back("Consider off-site backup (cloud or second physical location)");
  if (karaoke_count > 10000) {
    advice.emplace_back("Large karaoke library \u2014 use Velmaris Compare to verify backup accuracy");
  }
  if (total_files > 50000) advice.emplace_back("Run Drive Health Monitor regularly to catch failing drives early");
  advice.emplace_back("Use Clone Validator after every drive clone to confirm 100% match");
  advice.emplace_back("Keep this insurance report for your records");
  return advice;
}

// The scan row's totals and per-type counts; any failure is the database
// layer's text.
Result<InsuranceFigures> read_scan_counts(db::Connection& db, std::string_view scan_id) {
  Result<db::Statement> query = db.prepare(
      "SELECT total_files, total_size_bytes, karaoke_count, music_video_count, audio_count, visual_count, "
      "other_count FROM scans WHERE id = ?1");
  if (!query) return Err(query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err(bound.error());
  // An unknown id fails here, since no row is returned.
  if (Status row = query->step_to_row(); !row) return Err(row.error());
  InsuranceFigures figures;
  // Maps query column index to field: 0 total_files, 1 total_size_bytes, 2 to 6 the counts in
  // kPriceTable order, which matches the SELECT; the loop fills entries 2 to 6.
  std::array<std::uint64_t*, 7> columns{&figures.total_files, &figures.total_size_bytes};
  for (std::size_t type = 0; type < figures.counts.size(); ++type) columns[type + 2] = &figures.counts[type];
  for (std::size_t column = 0; column < columns.size(); ++column) {
    Result<std::uint64_t> value = query->uint64(static_cast<int>(column));
    if (!value) return Err(value.error());
    *columns[column] = *value;
  }
  return figures;
}

// The summed size of the scan's files of one type; 0 when the sum cannot be
// read (the report still stands on the counts).
std::uint64_t sum_type_size(db::Connection& db, std::string_view scan_id, std::string_view media_type) {
  Result<db::Statement> query =
      db.prepare("SELECT COALESCE(SUM(size_bytes), 0) FROM media_files WHERE scan_id = ?1 AND media_type = ?2");
  if (!query) return 0;
  // Any failing bind or step gives 0 for that type instead of failing the report.
  if (!query->bind_text(1, scan_id) || !query->bind_text(2, media_type) || !query->step_to_row()) return 0;
  Result<std::uint64_t> size = query->uint64(0);
  return size ? *size : 0;
}

}  // namespace

InsuranceReport assess_insurance(std::string_view drive_name, std::string_view scan_id, const InsuranceFigures& figures,
                                 TimePoint now) {
  InsuranceReport report;
  report.drive_name = drive_name;
  report.scan_id = scan_id;
  report.total_files = figures.total_files;
  report.total_size_bytes = figures.total_size_bytes;

  double value = 0.0;
  // Every type adds to the value (zero counts add nothing), but only types with files get a
  // breakdown line. Example: 1,000 karaoke at 0.30 plus 200 audio at 0.99 gives V = 300 + 198 =
  // 498, so Low and only the two fixed recommendations.
  for (std::size_t type = 0; type < kPriceTable.size(); ++type) {
    const PricedType& priced = kPriceTable[type];
    const std::uint64_t count = figures.counts[type];
    const double type_value = priced.price_per_file * static_cast<double>(count);
    value += type_value;
    if (count == 0) continue;
    report.breakdown.push_back(InsuranceCategory{
        .media_type = std::string(priced.label),
        .file_count = count,
        .size_bytes = figures.sizes[type],
        .estimated_value_usd = round2(type_value),
        .price_per_file = priced.price_per_file,
        .notes = fmt::format("${}/file avg replacement cost", format_fixed(priced.price_per_file, 2)),
    });
  }

  const double gibibytes = static_cast<double>(figures.total_size_bytes) / kGibibyte;
  Risk risk = rate_risk(gibibytes, value);
  report.risk_level = risk.level;
  report.risk_message = std::move(risk.message);
  // counts[0] is the karaoke count because kPriceTable lists karaoke first.
  report.recommendations = recommend(value, figures.counts[0], figures.total_files);
  report.total_size_display = format_drive_size(figures.total_size_bytes);
  // Only the stored value is rounded; rate_risk and recommend saw the unrounded one, so 500.004
  // earns the "> 500" advice though 500.0 is stored.
  report.estimated_value_usd = round2(value);
  report.replacement_hours = round1(static_cast<double>(figures.total_files) * kMinutesPerFile / 60.0);
  report.generated_at = format_rfc3339_utc(now);
  return report;
}

Result<InsuranceReport> generate_insurance_report(std::string_view scan_id, std::string_view drive_name,
                                                  const Clock& clock) {
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  Result<InsuranceFigures> figures = read_scan_counts(*db, scan_id);
  // Every failure of read_scan_counts gets this prefix, including prepare and column-read errors.
  if (!figures) return Err("Scan not found: {}", figures.error());
  for (std::size_t type = 0; type < kPriceTable.size(); ++type) {
    // The sizes are filled in table order after the counts, which assess_insurance copies into the
    // lines by the same index.
    figures->sizes[type] = sum_type_size(*db, scan_id, kPriceTable[type].media_type);
  }
  return assess_insurance(drive_name, scan_id, *figures, clock.now());
}

}  // namespace velmaris::profiles
