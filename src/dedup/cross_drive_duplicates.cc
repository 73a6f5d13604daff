#include "dedup/cross_drive_duplicates.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/text/unicode.h"
#include "db/profile_db.h"
#include "db/profile_listing.h"
#include "db/sqlite_connection.h"
#include "dedup/waste.h"

namespace velmaris::dedup {
namespace {

constexpr std::string_view kNewestScan =
    "SELECT id, drive_name FROM scans ORDER BY scanned_at DESC, rowid DESC LIMIT 1";
constexpr std::string_view kScanRows =
    "SELECT filename, path, size_bytes FROM media_files WHERE scan_id = ?1 AND is_corrupt = 0";
constexpr std::string_view kScanRowsByName =
    "SELECT filename, path, size_bytes FROM media_files WHERE scan_id = ?1 AND is_corrupt = 0 ORDER BY filename";

using DriveId = std::uint32_t;
constexpr DriveId kSeveralDrives = std::numeric_limits<DriveId>::max();

// A database that takes part, with the scan it is read by.
struct Source {
  std::filesystem::path file;
  std::string scan_id;
  DriveId drive = 0;
};

struct Row {
  std::string lower_name;
  std::string path;
  std::uint64_t size_bytes = 0;
};

// Which drives hold a name, folded to one value: the one drive, or several.
void note_drive(DriveId& holder, DriveId drive) {
  if (holder != drive) holder = kSeveralDrives;
}

// The databases that take part and the distinct drive names they carry.
std::vector<Source> open_sources(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                 std::vector<std::string>& drive_names) {
  std::vector<Source> sources;
  for (const std::string& name : names) {
    Result<db::Connection> database = db::Connection::open_existing(folder / name);
    if (!database) continue;
    Result<db::Statement> newest = database->prepare(kNewestScan);
    if (!newest || !newest->step_to_row()) continue;
    Result<std::string> scan_id = newest->text(0);
    Result<std::string> drive_name = newest->text(1);
    if (!scan_id || !drive_name) continue;
    auto known = std::find(drive_names.begin(), drive_names.end(), *drive_name);
    if (known == drive_names.end()) known = drive_names.insert(drive_names.end(), std::move(*drive_name));
    sources.push_back(Source{folder / name, std::move(*scan_id), static_cast<DriveId>(known - drive_names.begin())});
  }
  return sources;
}

// Calls visit(row) for every row of the source's scan that reads in full and
// has a file name; a database or statement that fails is passed over, a
// failed step ends its rows.
void for_each_row(const Source& source, std::string_view sql, const std::function<void(Row&)>& visit) {
  Result<db::Connection> database = db::Connection::open_existing(source.file);
  if (!database) return;
  Result<db::Statement> query = database->prepare(sql);
  if (!query || !query->bind_text(1, source.scan_id)) return;
  Row row;
  while (true) {
    Result<bool> stepped = query->step();
    if (!stepped || !*stepped) return;
    Result<std::string> filename = query->text(0);
    if (!filename || filename->empty()) continue;
    Result<std::string> path = query->text(1);
    if (!path) continue;
    Result<std::uint64_t> size = query->uint64(2);
    if (!size) continue;
    row.lower_name = text::to_lower(*filename);
    row.path = std::move(*path);
    row.size_bytes = *size;
    visit(row);
  }
}

std::uint64_t name_hash(std::string_view lower_name) { return std::hash<std::string_view>()(lower_name); }

// First read: per name hash, the drive that holds it or kSeveralDrives.
std::unordered_map<std::uint64_t, DriveId> drives_by_name_hash(const std::vector<Source>& sources) {
  std::unordered_map<std::uint64_t, DriveId> holders;
  for (const Source& source : sources) {
    for_each_row(source, kScanRows, [&](Row& row) {
      auto [found, inserted] = holders.try_emplace(name_hash(row.lower_name), source.drive);
      if (!inserted) note_drive(found->second, source.drive);
    });
  }
  return holders;
}

struct NameTotals {
  std::size_t first_seen = 0;
  DriveId drive = 0;
  Waste waste;
};

// Second read: totals of the names that the first read saw on several
// drives; then the names held by several drives for certain, ranked by waste
// (first met first among equals), at most kCrossDriveGroupLimit.
std::vector<std::string> ranked_names(const std::vector<Source>& sources,
                                      const std::unordered_map<std::uint64_t, DriveId>& holders) {
  std::unordered_map<std::string, NameTotals> totals;
  for (const Source& source : sources) {
    for_each_row(source, kScanRows, [&](Row& row) {
      const auto holder = holders.find(name_hash(row.lower_name));
      if (holder == holders.end() || holder->second != kSeveralDrives) return;
      auto [found, inserted] = totals.try_emplace(row.lower_name);
      if (inserted) {
        found->second.first_seen = totals.size();
        found->second.drive = source.drive;
      } else {
        note_drive(found->second.drive, source.drive);
      }
      found->second.waste.add(row.size_bytes);
    });
  }

  std::vector<std::pair<const std::string*, const NameTotals*>> groups;
  for (const auto& [name, total] : totals) {
    if (total.drive == kSeveralDrives) groups.emplace_back(&name, &total);
  }
  const auto by_rank = [](const auto& a, const auto& b) {
    if (a.second->waste.wasted() != b.second->waste.wasted())
      return a.second->waste.wasted() > b.second->waste.wasted();
    return a.second->first_seen < b.second->first_seen;
  };
  const std::size_t kept = std::min(groups.size(), kCrossDriveGroupLimit);
  std::partial_sort(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(kept), groups.end(), by_rank);
  std::vector<std::string> names;
  names.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) names.push_back(*groups[i].first);
  return names;
}

}  // namespace

Result<std::vector<CrossDriveDuplicate>> find_cross_drive_duplicates(const std::filesystem::path& folder) {
  Result<std::vector<std::string>> names = db::profile_database_names(folder);
  if (!names) return Err("Cannot read profiles dir: {}", names.error());
  std::vector<std::string> drive_names;
  const std::vector<Source> sources = open_sources(folder, *names, drive_names);

  std::vector<std::string> kept;
  {
    const std::unordered_map<std::uint64_t, DriveId> holders = drives_by_name_hash(sources);
    kept = ranked_names(sources, holders);
  }

  // Third read: the copies of the groups kept, databases in listing order,
  // each database's rows in file name order.
  std::vector<CrossDriveDuplicate> groups(kept.size());
  std::vector<DriveId> holders(kept.size());
  std::unordered_map<std::string_view, std::size_t> group_of;
  for (std::size_t i = 0; i < kept.size(); ++i) group_of.emplace(kept[i], i);
  for (const Source& source : sources) {
    for_each_row(source, kScanRowsByName, [&](Row& row) {
      const auto found = group_of.find(row.lower_name);
      if (found == group_of.end()) return;
      CrossDriveDuplicate& group = groups[found->second];
      if (group.drives.empty()) {
        holders[found->second] = source.drive;
      } else {
        note_drive(holders[found->second], source.drive);
      }
      group.drives.push_back(DriveCopy{drive_names[source.drive], std::move(row.path), row.size_bytes});
    });
  }

  std::vector<CrossDriveDuplicate> result;
  result.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // A group whose copies no longer lie on two drives (a database changed
    // since the second read) is left out.
    if (holders[i] != kSeveralDrives) continue;
    CrossDriveDuplicate& group = groups[i];
    group.filename = std::move(kept[i]);
    Waste waste;
    for (const DriveCopy& copy : group.drives) waste.add(copy.size_bytes);
    group.total_copies = group.drives.size();
    group.wasted_bytes = waste.wasted();
    result.push_back(std::move(group));
  }
  std::stable_sort(result.begin(), result.end(), [](const CrossDriveDuplicate& a, const CrossDriveDuplicate& b) {
    return a.wasted_bytes > b.wasted_bytes;
  });
  return result;
}

Result<std::vector<CrossDriveDuplicate>> find_cross_drive_duplicates() {
  return find_cross_drive_duplicates(db::profiles_dir());
}

}  // namespace velmaris::dedup
