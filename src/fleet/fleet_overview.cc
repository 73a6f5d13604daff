/*
 * Builds the fleet overview by reading the contractors and the open drive assignments from the
 * fleet connection and the newest scan of each profile from the profiles folder, then joining
 * drives to holders by exact drive name. The open assignments are indexed by name in a map of
 * pointers into their own vector, and profiled names are gathered as views into the profile
 * vector, so both vectors must stay unchanged until the join ends. Drives are pushed in profile
 * order, then the unprofiled ones, and a stable sort by name sets the final order.
 */
#include "fleet/fleet_overview.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/profile_listing.h"
#include "fleet/drive_assignments.h"

namespace velmaris::fleet {
namespace {

// Reads the three columns in order and stops at the first that fails, returning its error
// unchanged.
Result<Contractor> read_contractor(const db::Statement& row) {
  Contractor contractor;
  Status read = db::read_into(row, 0, contractor.id);
  if (read) read = db::read_into(row, 1, contractor.name);
  if (read) read = db::read_into(row, 2, contractor.created_at);
  if (!read) return Err(std::move(read.error()));
  return contractor;
}

Result<std::vector<Contractor>> read_contractors(db::Connection& db) {
  Result<db::Statement> query = db.prepare("SELECT id, name, created_at FROM contractors ORDER BY name ASC");
  if (!query) return Err("Query error: {}", query.error());
  // Any error read_rows reports, from a step or from read_contractor, gets the "Row error" prefix
  // here.
  Result<std::vector<Contractor>> contractors = db::read_rows(*query, read_contractor);
  if (!contractors) return Err("Row error: {}", contractors.error());
  return contractors;
}

// The open assignments that can be read, newest check-out first. A failing
// step ends the list like its end.
Result<std::vector<DriveAssignment>> read_open_assignments(db::Connection& db) {
  // The filter and order are appended directly after kAssignmentQuery's text; rowid DESC breaks
  // ties between check-outs stamped in the same second, so the later insert comes first.
  Result<db::Statement> query = db.prepare(
      fmt::format("{}WHERE da.checked_in_at IS NULL ORDER BY da.checked_out_at DESC, da.rowid DESC", kAssignmentQuery));
  if (!query) return Err("Query error: {}", query.error());
  std::vector<DriveAssignment> open;
  while (true) {
    Result<bool> row = query->step();
    // Only a prepare failure is an error here: after a failing step the function still succeeds
    // with the rows read so far.
    if (!row || !*row) break;
    Result<DriveAssignment> assignment = read_assignment(*query);
    // A row that read_assignment cannot read is dropped and reading goes on with the next one.
    if (assignment) open.push_back(std::move(*assignment));
  }
  return open;
}

// A drive that is out under a name no profile has.
FleetDrive unprofiled_drive(const DriveAssignment& holder) {
  // Counts keep their zero defaults and both scan fields are null, so such a drive differs from a
  // profiled one by its missing scan data.
  return FleetDrive{.drive_name = holder.drive_name,
                    .scanned_at = std::nullopt,
                    .scan_id = std::nullopt,
                    .assigned_to = holder.contractor_name,
                    .assignment_id = holder.id,
                    .checked_out_at = holder.checked_out_at};
}

FleetDrive fleet_drive(const ScanProfile& profile, const DriveAssignment* holder) {
  // Picks one string field of the holder through a pointer to member; with no holder all three
  // assignment fields of the drive are null.
  const auto of_holder = [holder](const std::string DriveAssignment::*field) {
    return holder == nullptr ? std::nullopt : std::optional<std::string>(holder->*field);
  };
  return FleetDrive{.drive_name = profile.drive_name,
                    .total_files = profile.total_files,
                    .total_size_bytes = profile.total_size_bytes,
                    .karaoke_count = profile.karaoke_count,
                    .music_video_count = profile.music_video_count,
                    .audio_count = profile.audio_count,
                    .corrupt_count = profile.corrupt_count,
                    .scanned_at = profile.scanned_at,
                    .scan_id = profile.scan_id,
                    .assigned_to = of_holder(&DriveAssignment::contractor_name),
                    .assignment_id = of_holder(&DriveAssignment::id),
                    .checked_out_at = of_holder(&DriveAssignment::checked_out_at)};
}

}  // namespace

Result<FleetOverview> fleet_get_overview(db::Connection& db, const std::filesystem::path& profiles_folder) {
  Result<std::vector<Contractor>> contractors = read_contractors(db);
  if (!contractors) return Err(std::move(contractors.error()));
  Result<std::vector<ScanProfile>> profiles = db::list_profile_summaries(profiles_folder);
  if (!profiles) return Err(std::move(profiles.error()));
  Result<std::vector<DriveAssignment>> open = read_open_assignments(db);
  if (!open) return Err(std::move(open.error()));

  // A later (older) assignment of a name replaces an earlier one.
  std::unordered_map<std::string, const DriveAssignment*> holders;
  // The pointers into *open stay valid because the vector is not touched after this loop. With
  // open check-outs of "D" at 10:00 and 09:00, read newest first, the map ends with the 09:00 one.
  for (const DriveAssignment& assignment : *open) holders.insert_or_assign(assignment.drive_name, &assignment);

  FleetOverview overview;
  // Upper bound, reached when no held name has a profile.
  overview.drives.reserve(profiles->size() + holders.size());
  // The views point into the profile names, which live until this function returns.
  std::unordered_set<std::string_view> profiled;
  for (const ScanProfile& profile : *profiles) {
    profiled.insert(profile.drive_name);
    auto holder = holders.find(profile.drive_name);
    overview.drives.push_back(fleet_drive(profile, holder == holders.end() ? nullptr : holder->second));
  }
  // The map's iteration order is unspecified; only the sort below makes the result order fixed.
  for (const auto& [name, holder] : holders) {
    if (!profiled.contains(name)) overview.drives.push_back(unprofiled_drive(*holder));
  }
  std::stable_sort(overview.drives.begin(), overview.drives.end(),
                   [](const FleetDrive& a, const FleetDrive& b) { return a.drive_name < b.drive_name; });
  overview.contractors = std::move(*contractors);
  // Counts every open assignment read, so two open for one name give 2 while only one drive shows
  // a holder.
  overview.active_assignments = open->size();
  overview.total_drives = overview.drives.size();
  return overview;
}

}  // namespace velmaris::fleet
