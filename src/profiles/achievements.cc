/*
 * Reports which of the 21 built-in achievements are unlocked by matching a stored list of ids
 * against a fixed table. get_achievements reads the store and collapses it into a set of ids. It
 * then walks the table in order, building one Achievement per built-in and counting the unlocked
 * ones. Every unlocked entry gets the same timestamp, taken once at the start of the call. The
 * percentage is derived from that count.
 */
#include "profiles/achievements.h"

#include <array>
#include <set>

#include "core/data_dir.h"
#include "core/json/codec.h"
#include "core/json_store.h"
#include "core/rounding.h"
#include "core/time_format.h"

namespace velmaris::profiles {
namespace {

// clang-format off
constexpr std::array<AchievementDefinition, 21> kBuiltins{{
    {"first_scan", "First Scan", "Complete your first drive scan", "\U0001F50D", "Scanning"},
    {"speed_demon", "Speed Demon", "Scan a drive with 100K+ files", "\u26A1", "Scanning"},
    {"library_giant", "Library Giant", "Scan a drive with 500GB+ content", "\U0001F3D4", "Scanning"},
    {"terabyte_club", "Terabyte Club", "Manage over 1TB of content", "\U0001F48E", "Scanning"},
    {"first_compare", "First Compare", "Compare two drives for the first time", "\u2696", "Comparison"},
    {"perfect_match", "Perfect Match", "Achieve 99.9%+ match between drives", "\U0001F3AF", "Comparison"},
    {"multi_compare", "Multi Compare", "Compare 3 or more drives at once", "\U0001F500", "Comparison"},
    {"corrupt_hunter", "Corrupt Hunter", "Find and quarantine corrupt files", "\U0001F6E1", "Maintenance"},
    {"clean_machine", "Clean Machine", "Get zero corrupt files on a drive", "\u2728", "Maintenance"},
    {"organized", "Organized", "Run folder organization analysis", "\U0001F4C1", "Maintenance"},
    {"gig_ready", "Gig Ready", "Pass the Ziz-Evare checklist with 90+ score", "\U0001F7E2", "Gig Ready"},
    {"perfect_score", "Perfect Score", "Get 100% on Ziz-Evare checklist", "\U0001F4AF", "Gig Ready"},
    {"fleet_manager", "Fleet Manager", "Add your first contractor to the fleet", "\U0001F465", "Fleet"},
    {"drive_scheduler", "Drive Scheduler", "Schedule your first drive rotation", "\U0001F4C5", "Fleet"},
    {"first_sync", "First Sync", "Complete your first drive sync", "\U0001F504", "Sync"},
    {"sync_package", "Sync Package", "Build your first sync package", "\U0001F4E6", "Sync"},
    {"songbook_creator", "Songbook Creator", "Generate your first karaoke songbook", "\U0001F4D6", "Content"},
    {"clone_verified", "Clone Verified", "Validate a drive clone successfully", "\u2705", "Content"},
    {"ten_scans", "Veteran Scanner", "Complete 10 drive scans", "\U0001F3C5", "Milestones"},
    {"five_gigs", "Regular Performer", "Log 5 gigs", "\U0001F3A4", "Milestones"},
    {"twenty_gigs", "Road Warrior", "Log 20 gigs", "\U0001F690", "Milestones"},
}};
// clang-format on

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const AchievementDefinition> builtin_achievements() { return kBuiltins; }

std::filesystem::path achievements_path() { return data_dir() / "achievements.json"; }

AchievementSummary get_achievements(fs::FileSystem& file_system, const std::filesystem::path& store,
                                    const Clock& clock) {
  // Any fault in the store yields an empty list, which leaves every achievement locked.
  const std::vector<std::string> listed =
      read_json_store_or_empty<std::vector<std::string>>(file_system, store, json::DuplicateKeys::kLastWins);
  // Repeated ids collapse here. Ids that match no built-in are never looked up, so they have no
  // effect. std::less<> lets contains() take the string_view id without building a string.
  const std::set<std::string, std::less<>> unlocked_ids(listed.begin(), listed.end());
  // Read once, so all unlocked entries in one summary carry an identical unlocked_at.
  const std::string now = format_rfc3339_utc(clock.now());

  AchievementSummary summary;
  // Taken from the table, so it is never zero and the division below is defined.
  summary.total = static_cast<std::uint32_t>(kBuiltins.size());
  summary.achievements.reserve(kBuiltins.size());
  for (const AchievementDefinition& builtin : kBuiltins) {
    // Exact byte comparison: an id that differs only in case stays locked.
    const bool unlocked = unlocked_ids.contains(builtin.id);
    if (unlocked) ++summary.unlocked;
    summary.achievements.push_back(Achievement{
        .id = std::string(builtin.id),
        .name = std::string(builtin.name),
        .description = std::string(builtin.description),
        .icon = std::string(builtin.icon),
        .unlocked = unlocked,
        .unlocked_at = unlocked ? std::optional<std::string>(now) : std::nullopt,
        .category = std::string(builtin.category),
    });
  }
  // Example: 5 unlocked of 21 gives 5 / 21 * 100 = 23.81, which rounds to 24; 11 of 21 gives
  // 52.38, which rounds to 52.
  summary.percentage = round_half_away(summary.unlocked / static_cast<double>(summary.total) * 100.0, 0);
  return summary;
}

}  // namespace velmaris::profiles
