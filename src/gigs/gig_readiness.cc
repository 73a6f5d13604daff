/*
 * Scores one scan of a drive for gig use. check_gig_ready reads the scan row, then runs the checks
 * in a fixed order against one Assessment, which keeps the running score and the list of checks;
 * the first check must call set to give the starting score, and each later one calls add to append
 * its result and subtract a deduction. Two checks run their own count queries through
 * count_for_scan, which reports separately whether preparing failed, so a caller can treat that as
 * a check left out. The final score alone picks the overall light and message.
 */
#include "gigs/gig_readiness.h"

#include <fmt/format.h>

#include <chrono>

#include "core/report_format.h"
#include "core/rounding.h"
#include "core/time_format.h"
#include "db/profile_db.h"
#include "db/scan_profile.h"
#include "db/sqlite_statement.h"

namespace velmaris::gigs {
namespace {

// 1024³ bytes: 53,687,091,200 bytes is exactly 50.0 and so not above the Green limit.
constexpr double kGibibyte = 1024.0 * 1024.0 * 1024.0;

// A count statement bound to the scan. `prepared` is false when the
// statement could not be prepared; any later failure is an error.
struct CountOutcome {
  bool prepared = false;
  // Holds a value only when prepare, bind, step and read all succeed; otherwise the error of the
  // first failing step.
  Result<std::uint64_t> count = 0;
};

CountOutcome count_for_scan(db::Connection& db, std::string_view sql, std::string_view scan_id) {
  Result<db::Statement> query = db.prepare(sql);
  if (!query) return {false, Err(query.error())};
  if (Status bound = query->bind_text(1, scan_id); !bound) return {true, Err(bound.error())};
  // COUNT always yields one row, so a failure here comes from the engine, not from an empty
  // result.
  if (Status row = query->step_to_row(); !row) return {true, Err(row.error())};
  return {true, query->uint64(0)};
}

class Assessment {
 public:
  // The first check sets the score, later ones only lower it, never below 0.
  void set(std::string name, ReadinessStatus status, std::string message, std::optional<std::string> details,
           std::uint32_t score) {
    // Replaces whatever score was there, so a set after any add would erase earlier deductions; an
    // add before any set works from 0.
    score_ = score;
    add(std::move(name), status, std::move(message), std::move(details), 0);
  }
  void add(std::string name, ReadinessStatus status, std::string message, std::optional<std::string> details,
           std::uint32_t deduction) {
    // Saturating subtraction: a score of 10 with a deduction of 15 gives 0 instead of wrapping the
    // unsigned value.
    score_ = score_ > deduction ? score_ - deduction : 0;
    checks_.push_back({std::move(name), status, std::move(message), std::move(details)});
  }

  std::uint32_t score() const { return score_; }
  // Moves the checks out and leaves the list empty, so it gives them only once.
  std::vector<ReadinessCheck> take_checks() { return std::move(checks_); }

 private:
  std::uint32_t score_ = 0;
  std::vector<ReadinessCheck> checks_;
};

void check_corrupt_files(Assessment& assessment, std::uint64_t corrupt) {
  if (corrupt == 0) {
    // The starting score: 100 here, 90 for 1 to 5 corrupt files, 75 for 6 or more.
    assessment.set("Corrupt Files", ReadinessStatus::kGreen, "No corrupt or zero-byte files detected", std::nullopt,
                   100);
  } else if (corrupt <= 5) {
    assessment.set("Corrupt Files", ReadinessStatus::kYellow, fmt::format("{} corrupt/suspect files found", corrupt),
                   "Go to Corrupt Manager to quarantine these files", 90);
  } else {
    assessment.set("Corrupt Files", ReadinessStatus::kRed,
                   fmt::format("{} corrupt/suspect files \u2014 FIX BEFORE GIG", corrupt),
                   "These files will cause playback errors. Quarantine or replace them immediately.", 75);
  }
}

void check_media_content(Assessment& assessment, const ScanProfile& scan) {
  const std::uint64_t media = scan.karaoke_count + scan.music_video_count + scan.audio_count;
  const std::string counts =
      fmt::format("Karaoke: {} | Videos: {} | Audio: {}", scan.karaoke_count, scan.music_video_count, scan.audio_count);
  // 101 media files is Green; 100 is Yellow and costs 15.
  if (media > 100) {
    assessment.add("Media Content", ReadinessStatus::kGreen, fmt::format("{} playable media files", media), counts, 0);
  } else if (media >= 1) {
    assessment.add("Media Content", ReadinessStatus::kYellow,
                   fmt::format("Only {} media files \u2014 drive may be incomplete", media), counts, 15);
  } else {
    assessment.add("Media Content", ReadinessStatus::kRed, "No playable media files found!",
                   "This drive has no karaoke, video, or audio files. Wrong drive?", 50);
  }
}

void check_drive_size(Assessment& assessment, std::uint64_t bytes) {
  const double gigabytes = static_cast<double>(bytes) / kGibibyte;
  const std::string shown = format_fixed(gigabytes, 1);
  // The comparison uses the unrounded value: 50.04 GiB is Green although shown as "50.0 GB";
  // exactly 10 GiB falls to Red.
  if (gigabytes > 50.0) {
    assessment.add("Drive Size", ReadinessStatus::kGreen, fmt::format("{} GB \u2014 good library size", shown),
                   std::nullopt, 0);
  } else if (gigabytes > 10.0) {
    // This Yellow costs nothing; only the Red branch deducts.
    assessment.add("Drive Size", ReadinessStatus::kYellow, fmt::format("{} GB \u2014 small library", shown),
                   "Consider syncing more content before the gig", 0);
  } else {
    assessment.add("Drive Size", ReadinessStatus::kRed, fmt::format("{} GB \u2014 very small. Missing content?", shown),
                   "This drive may not have enough songs for a full gig", 10);
  }
}

void check_scan_freshness(Assessment& assessment, std::string_view scanned_at, TimePoint now) {
  const std::optional<TimePoint> scanned = parse_utc_date_time(scanned_at);
  // A stamp that does not parse gives a Yellow check and costs 10.
  if (!scanned) {
    assessment.add("Scan Freshness", ReadinessStatus::kYellow, "Could not determine scan age", std::nullopt, 10);
    return;
  }
  // Whole seconds, hours and days, each truncated toward zero.
  const std::int64_t age = std::chrono::duration_cast<std::chrono::seconds>(now - *scanned).count();
  const std::int64_t hours = age / 3600;
  const std::int64_t days = hours / 24;
  // 86,399 seconds reads "23 hours ago". A stamp in the future gives a negative age, which is
  // below a day and shows as Green with a negative hour count.
  if (age < 86'400) {
    assessment.add("Scan Freshness", ReadinessStatus::kGreen,
                   fmt::format("Scanned {} hours ago \u2014 up to date", hours), std::nullopt, 0);
  } else if (hours <= 167) {
    assessment.add("Scan Freshness", ReadinessStatus::kYellow, fmt::format("Scanned {} days ago", days),
                   "Consider rescanning to catch any recent changes", 5);
  } else {
    assessment.add("Scan Freshness", ReadinessStatus::kRed, fmt::format("Scanned {} days ago \u2014 STALE", days),
                   "Rescan this drive before the gig to ensure accuracy", 15);
  }
}

Status check_folder_structure(Assessment& assessment, db::Connection& db, std::string_view scan_id) {
  // The patterns catch a space before a slash, two spaces in a row anywhere in the path, and a
  // space before a dot in the filename; a path that matches several times counts once.
  CountOutcome issues = count_for_scan(db,
                                       "SELECT COUNT(DISTINCT path) FROM media_files WHERE scan_id = ?1 AND (\n"
                                       "                path LIKE '% /%' OR path LIKE '%  %' OR filename LIKE '% .%'\n"
                                       "            )",
                                       scan_id);
  // A prepare failure also lands here, since a not-prepared outcome carries its error in `count`,
  // so this check never drops out silently.
  if (!issues.count) return Err("Query error: {}", issues.count.error());
  const std::uint64_t count = *issues.count;
  if (count == 0) {
    assessment.add("Folder Structure", ReadinessStatus::kGreen, "Clean folder structure \u2014 no naming issues",
                   std::nullopt, 0);
  } else if (count <= 10) {
    assessment.add("Folder Structure", ReadinessStatus::kYellow, fmt::format("{} folder/file naming issues", count),
                   "Check Organize view for details. May cause sorting issues in some DJ software.", 5);
  } else {
    assessment.add("Folder Structure", ReadinessStatus::kRed,
                   fmt::format("{} naming issues \u2014 may cause problems", count),
                   "Significant naming issues detected. Run Organize analysis for details.", 15);
  }
  return Ok();
}

// Adds nothing when the statement cannot be prepared (the check is then left
// out, as for a drive without brands).
Status check_karaoke_variety(Assessment& assessment, db::Connection& db, std::string_view scan_id) {
  CountOutcome brands = count_for_scan(
      db, "SELECT COUNT(DISTINCT brand) FROM media_files WHERE scan_id = ?1 AND brand IS NOT NULL AND brand != ''",
      scan_id);
  if (!brands.prepared) return Ok();
  if (!brands.count) return Err("Query error: {}", brands.count.error());
  const std::uint64_t count = *brands.count;
  // 5 or more brands is Green, 1 to 4 Yellow without deduction, and 0 adds no check at all.
  if (count > 4) {
    assessment.add("Karaoke Variety", ReadinessStatus::kGreen,
                   fmt::format("{} karaoke brands detected \u2014 good variety", count), std::nullopt, 0);
  } else if (count >= 1) {
    assessment.add("Karaoke Variety", ReadinessStatus::kYellow,
                   fmt::format("Only {} karaoke brand(s) \u2014 limited selection", count),
                   "Consider adding content from more manufacturers", 0);
  }
  return Ok();
}

}  // namespace

Result<GigReadiness> check_gig_ready(db::Connection& db, std::string_view scan_id, const Clock& clock) {
  // Counts are unsigned: a negative one does not convert.
  Result<ScanProfile> scan = db::select_scan_profile(db, scan_id);
  // select_scan_profile's own error text follows the prefix unchanged.
  if (!scan) return Err("Profile not found: {}", scan.error());

  Assessment assessment;
  // Must come first: it is the only call of set and gives the starting score. Traced: 3 corrupt
  // files give 90, 50 media files −15 give 75, 20 GiB costs nothing, a scan 3 days old −5 gives
  // 70, no naming issues leaves 70: Yellow.
  check_corrupt_files(assessment, scan->corrupt_count);
  check_media_content(assessment, *scan);
  check_drive_size(assessment, scan->total_size_bytes);
  check_scan_freshness(assessment, scan->scanned_at, clock.now());
  // A failure here discards the checks already made; no partial report is returned.
  if (Status checked = check_folder_structure(assessment, db, scan_id); !checked) return Err(checked.error());
  // Without karaoke files the variety check is not run, leaving five checks.
  if (scan->karaoke_count != 0) {
    if (Status checked = check_karaoke_variety(assessment, db, scan_id); !checked) return Err(checked.error());
  }

  GigReadiness readiness;
  // The name comes from the scan row, not from the name the database was opened with.
  readiness.drive_name = std::move(scan->drive_name);
  readiness.scan_id = scan_id;
  readiness.score = assessment.score();
  // For 0 corrupt files but only 50 media files: 100 − 15 = 85, which is Yellow.
  if (readiness.score >= 90) {
    readiness.overall_status = ReadinessStatus::kGreen;
    readiness.overall_message = "Drive is ziz-evare! No critical issues found.";
  } else if (readiness.score >= 60) {
    readiness.overall_status = ReadinessStatus::kYellow;
    readiness.overall_message = "Drive is usable but has some issues to address.";
  } else {
    readiness.overall_status = ReadinessStatus::kRed;
    readiness.overall_message = "CRITICAL ISSUES \u2014 Fix before using at a gig!";
  }
  readiness.checks = assessment.take_checks();
  readiness.total_files = scan->total_files;
  readiness.total_size_display = format_drive_size(scan->total_size_bytes);
  // scanned_at is moved only here, after check_scan_freshness has read it.
  readiness.scanned_at = std::move(scan->scanned_at);
  return readiness;
}

Result<GigReadiness> check_gig_ready(std::string_view scan_id, std::string_view drive_name, const Clock& clock) {
  // The connection is local, so it lives only for this call.
  Result<db::Connection> db = db::open_profile_db(drive_name);
  if (!db) return Err(db.error());
  return check_gig_ready(*db, scan_id, clock);
}

}  // namespace velmaris::gigs
