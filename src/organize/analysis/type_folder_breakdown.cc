/*
 * Counts one media type's non-corrupt files per top-level folder of a scan's drive. Path and size
 * rows stream from the profile database, and each row is cut to the first component after the
 * drive path. A hash map tallies files and bytes per folder name. The tallies are then put in
 * first-appearance order and stable-sorted by file count.
 */
#include "organize/analysis/type_folder_breakdown.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#include "db/profile_db.h"
#include "organize/analysis/scan_files.h"

namespace velmaris::organize {
namespace {

constexpr std::string_view kRootFolder = "(root)";

struct TextHash {
  using is_transparent = void;
  // Hashes std::string keys and string_views alike, so with std::equal_to<> the lookup below takes
  // the row's view without building a string.
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct Tally {
  std::size_t order = 0;  // the folder's first appearance
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

}  // namespace

Result<std::vector<TypeFolderEntry>> get_type_folder_breakdown(std::string_view scan_id, std::string_view drive_name,
                                                               std::string_view media_type) {
  Result<db::Connection> database = db::open_profile_db(drive_name);
  if (!database) return Err(database.error());

  Result<std::string> read = read_drive_path(*database, scan_id);
  if (!read) return Err(read.error());
  const std::string drive_path = std::move(*read);
  // Always exactly one trailing "/": "/D" and "/D/" both give "/D/", so "/D/Music/a.mp3" becomes
  // "Music/a.mp3".
  const std::string prefix = drive_path.ends_with('/') ? drive_path : drive_path + '/';

  Result<db::Statement> query = database->prepare(
      "SELECT path, size_bytes FROM media_files WHERE scan_id = ?1 AND media_type = ?2 AND is_corrupt = 0");
  if (!query) return Err("Query error: {}", query.error());
  if (Status bound = query->bind_text(1, scan_id); !bound) return Err("Query error: {}", bound.error());
  if (Status bound = query->bind_text(2, media_type); !bound) return Err("Query error: {}", bound.error());

  std::unordered_map<std::string, Tally, TextHash, std::equal_to<>> folders;
  while (true) {
    Result<bool> row = query->step();
    if (!row) return Err("Query error: {}", row.error());
    if (!*row) break;
    Result<std::string_view> path = query->text_view(0);
    // An unreadable path or size skips only this row; a failing step fails the whole call.
    if (!path) continue;
    Result<std::int64_t> size = query->int64(1);
    if (!size) continue;
    std::string_view rest = *path;
    if (rest.starts_with(prefix)) rest.remove_prefix(prefix.size());
    const std::size_t slash = rest.find('/');
    // "a.mp3" has no slash and counts under "(root)"; "Music/Live/b.mp3" counts under "Music"; an
    // unstripped "/X/c.mp3" gives the empty name.
    const std::string_view folder = slash == std::string_view::npos ? kRootFolder : rest.substr(0, slash);
    auto found = folders.find(folder);
    // A new folder's order is the map size before insertion: 0, 1, 2, ... in first-appearance
    // order.
    if (found == folders.end()) found = folders.emplace(std::string(folder), Tally{folders.size(), 0, 0}).first;
    ++found->second.files;
    found->second.bytes += static_cast<std::uint64_t>(*size);
  }

  std::vector<std::pair<const std::string*, const Tally*>> order;
  order.reserve(folders.size());
  for (const auto& [name, tally] : folders) order.emplace_back(&name, &tally);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
  std::vector<TypeFolderEntry> entries;
  entries.reserve(order.size());
  for (const auto& [name, tally] : order) {
    std::string path = *name == kRootFolder ? drive_path : drive_path + '/' + *name;
    entries.push_back(TypeFolderEntry{*name, std::move(path), tally->files, tally->bytes});
  }
  // Stable, so equal counts keep the first-appearance order of this call's rows.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TypeFolderEntry& a, const TypeFolderEntry& b) { return a.file_count > b.file_count; });
  return entries;
}

}  // namespace velmaris::organize
