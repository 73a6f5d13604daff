#pragma once

// Is this scan of a drive fit to take to a gig? A traffic light per check, a
// score from 0 to 100 and an overall light from the score.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json/record.h"
#include "core/result.h"
#include "db/sqlite_connection.h"

namespace velmaris {

enum class ReadinessStatus : std::uint8_t { kGreen, kYellow, kRed };
VELMARIS_ENUM_NAMED(ReadinessStatus, (kGreen, "Green"), (kYellow, "Yellow"), (kRed, "Red"));

struct ReadinessCheck {
  std::string name;  // "Corrupt Files", "Media Content", "Drive Size", "Scan Freshness", "Folder Structure",
                     // "Karaoke Variety"
  ReadinessStatus status = ReadinessStatus::kGreen;
  std::string message;
  std::optional<std::string> details;  // what to do about it
};
VELMARIS_RECORD(ReadinessCheck, name, status, message, details);

struct GigReadiness {
  std::string drive_name;  // the scan row's, not the argument
  std::string scan_id;     // as given
  ReadinessStatus overall_status = ReadinessStatus::kGreen;
  std::string overall_message;
  std::vector<ReadinessCheck> checks;  // five, or six with the karaoke variety
  std::uint32_t score = 0;
  std::uint64_t total_files = 0;
  std::string total_size_display;  // format_drive_size
  std::string scanned_at;          // the row's text, unchanged
};
VELMARIS_RECORD(GigReadiness, drive_name, scan_id, overall_status, overall_message, checks, score, total_files,
                total_size_display, scanned_at);

}  // namespace velmaris

namespace velmaris::gigs {

// Rates the scan `scan_id` in the profile database of `drive_name`
// (open_profile_db: created when missing, its texts returned unchanged).
// Checks, in this order:
//   Corrupt Files     sets the score: 0 corrupt → 100, 1-5 → 90, more → 75
//   Media Content     karaoke + music video + audio: > 100 fine, 1-100 −15, 0 −50
//   Drive Size        binary gigabytes: > 50 fine, > 10 a warning, else −10
//   Scan Freshness    age of scanned_at by `clock`: under a day fine (a stamp
//                     in the future too), 1-6 days −5, 7 days on −15, a stamp
//                     not in "YYYY-MM-DD HH:MM:SS" form −10
//   Folder Structure  distinct paths with " /", two spaces or " .": 0 fine,
//                     1-10 −5, more −15
//   Karaoke Variety   only with karaoke files and at least one brand; no score
// Deductions stop at 0. The overall light follows the score alone: 90 on
// Green, 60 on Yellow, else Red. Only reads.
// Fails with:
//   "Profile not found: {}"  the scan row cannot be read (an unknown scan id:
//                            "Query returned no rows")
//   "Query error: {}"        the naming-issue count, or the brand count once
//                            prepared, fails: a failed count is no pass
[[nodiscard]] Result<GigReadiness> check_gig_ready(std::string_view scan_id, std::string_view drive_name,
                                                   const Clock& clock);

// The same on an open profile database.
[[nodiscard]] Result<GigReadiness> check_gig_ready(db::Connection& db, std::string_view scan_id, const Clock& clock);

}  // namespace velmaris::gigs
