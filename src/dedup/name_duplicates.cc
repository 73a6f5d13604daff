/*
 * Groups the non-corrupt files of a scan by exact file name. It reads rows already sorted by name
 * and path and cuts them into runs of equal name. Each run of two or more with a non-empty name
 * becomes a group whose waste Waste computes, and the groups are then ordered by waste, largest
 * first.
 */
#include "dedup/name_duplicates.h"

#include <algorithm>
#include <utility>

#include "db/profile_db.h"
#include "dedup/waste.h"

namespace velmaris::dedup {
namespace {

constexpr std::string_view kScanNames =
    "SELECT filename, path, size_bytes FROM media_files WHERE scan_id = ?1 AND is_corrupt = 0"
    " ORDER BY filename, path";

// Closes the run of rows of one name: a group when it holds two or more.
void close_run(std::string& name, std::vector<FileLocation>& locations, std::vector<NameDuplicateGroup>& groups) {
  // Runs of one file, and runs whose name is empty, are dropped. In either case name and locations
  // are cleared, so the next run starts empty.
  if (locations.size() >= 2 && !name.empty()) {
    Waste waste;
    for (const FileLocation& location : locations) waste.add(location.size_bytes);
    groups.push_back(NameDuplicateGroup{std::move(name), std::move(locations), waste.wasted()});
  }
  name.clear();
  locations.clear();
}

}  // namespace

Result<std::vector<NameDuplicateGroup>> find_duplicates(std::string_view scan_id, std::string_view drive_name) {
  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(database.error());
  Result<db::Statement> query = database->prepare(kScanNames);
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());

  // The rows come sorted by name (the engine's BINARY order: bytewise), so
  // each name's rows form one run, already in path order.
  std::vector<NameDuplicateGroup> groups;
  std::string name;
  std::vector<FileLocation> locations;
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err("Row error: {}", row.error());
    if (!*row) break;
    Result<std::string> filename = query->text(0);
    if (!filename) return Err("Row error: {}", filename.error());
    Result<std::string> path = query->text(1);
    if (!path) return Err("Row error: {}", path.error());
    Result<std::uint64_t> size = query->uint64(2);
    if (!size) return Err("Row error: {}", size.error());
    // locations.empty() catches the first row, even one whose empty name equals the starting name.
    // Rows (a.jpg,/x,10), (a.jpg,/y,4) and (b.jpg,/z,7) give one group, a.jpg with waste 10, and
    // drop b.jpg.
    if (*filename != name || locations.empty()) {
      close_run(name, locations, groups);
      name = std::move(*filename);
    }
    locations.push_back(FileLocation{std::move(*path), *size});
  }
  // The last run has no following row to close it.
  close_run(name, locations, groups);

  std::stable_sort(groups.begin(), groups.end(), [](const NameDuplicateGroup& a, const NameDuplicateGroup& b) {
    return a.total_wasted_bytes > b.total_wasted_bytes;
  });
  return groups;
}

}  // namespace velmaris::dedup
