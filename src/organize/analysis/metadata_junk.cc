/*
 * Walks a drive's folder tree on disk using an explicit stack of folders. It counts the regular
 * files whose names begin with "._" under their containing folder, and in the same pass it can
 * collect VirtualDJ database paths. The listing's entry kind is used when it gives one; lstat
 * fills in the type when it does not, and supplies the size of each AppleDouble file. A hash map
 * from folder text to a position in by_folder gives each folder one group, in first-seen order,
 * until the final sort.
 */
#include "organize/analysis/metadata_junk.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/text/file_names.h"
#include "core/text/utf8_lossy.h"
#include "virtualdj/database_file.h"

namespace velmaris::organize {
MetadataJunk find_metadata_junk(fs::FileSystem& file_system, std::string_view drive_path,
                                std::vector<std::string>* virtualdj_databases) {
  MetadataJunk junk;
  if (!drive_path.starts_with('/')) return junk;
  const fs::FsResult<fs::FileStatus> root = file_system.stat(std::string(drive_path));
  if (!root || root->type != fs::FileType::kFolder) return junk;

  std::unordered_map<std::string, std::size_t> index;  // folder text → by_folder position
  std::string start(drive_path);
  while (start.size() > 1 && start.back() == '/') start.pop_back();  // "/Volumes/GIG/" holds "/Volumes/GIG/._x"
  std::vector<std::string> pending{std::move(start)};                // folders still to list; no recursion
  while (!pending.empty()) {
    // Popping from the back makes the walk depth-first: the last subfolder pushed is the next one
    // listed.
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    fs::FsResult<std::vector<fs::ListedEntry>> entries = file_system.list_folder_entries(folder);
    // A folder that cannot be listed is skipped, and nothing below it is visited.
    if (!entries) continue;
    // Only the trimmed start folder can be "/", which already ends in a slash; every other folder
    // gets one appended, e.g. "/Volumes/GIG" becomes the prefix "/Volumes/GIG/".
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    const std::string_view folder_name = text::last_path_component(folder).value_or("");
    for (const fs::ListedEntry& listed : *entries) {
      if (virtualdj_databases != nullptr && virtualdj::is_virtualdj_database(folder_name, listed.name)) {
        // The database check uses stat, which follows links, so a link to a regular database file
        // counts; the type lookup below uses lstat instead.
        if (auto status = file_system.stat(prefix + listed.name); status && status->type == fs::FileType::kRegular) {
          virtualdj_databases->push_back(text::utf8_lossy(prefix + listed.name));
        }
      }
      const bool apple_double = listed.name.starts_with("._");
      std::optional<fs::FileType> type = fs::listed_type(listed.kind);
      std::optional<std::uint64_t> size;
      // If lstat fails for an entry the listing did not type, its type stays empty, so the entry
      // is neither descended into nor counted.
      if (!type || (apple_double && type == fs::FileType::kRegular)) {
        fs::FsResult<fs::FileStatus> status = file_system.lstat(prefix + listed.name);
        if (status) {
          type = status->type;
          size = status->size;
        }
      }
      if (type == fs::FileType::kFolder) {
        pending.push_back(prefix + listed.name);
      } else if (apple_double && type == fs::FileType::kRegular) {
        // A file the listing named whose status cannot be read counts with size 0.
        const std::uint64_t bytes = size.value_or(0);
        // The map's value is the group's index in by_folder, and a first sighting appends a zero
        // group named by the map's own key copy.
        auto [at, added] = index.try_emplace(text::utf8_lossy(folder), junk.by_folder.size());
        if (added) junk.by_folder.push_back(MetadataFolderGroup{at->first, 0, 0});
        MetadataFolderGroup& group = junk.by_folder[at->second];
        ++group.file_count;
        group.total_bytes += bytes;
        ++junk.total_files;
        junk.total_bytes += bytes;
      }
    }
  }
  // Equal counts keep first-seen order, e.g. folder counts 3, 5, 3 become 5, 3, 3 with the two 3s
  // in discovery order.
  std::stable_sort(
      junk.by_folder.begin(), junk.by_folder.end(),
      [](const MetadataFolderGroup& a, const MetadataFolderGroup& b) { return a.file_count > b.file_count; });
  return junk;
}

}  // namespace velmaris::organize
