/*
 * Counts the entries of a drive's VirtualDJ database whose file no longer exists. The count_line
 * callback runs for each complete line DatabaseReader delivers. It keeps a map from folder key to
 * position in broken_by_folder, so each folder gets one FolderCount however often it recurs. The
 * list is sorted only after the whole file is read, once the map's positions are no longer used.
 */
#include "virtualdj/broken_paths.h"

#include <algorithm>
#include <unordered_map>

#include "virtualdj/attribute_text.h"
#include "virtualdj/database_file.h"
#include "virtualdj/database_lines.h"
#include "virtualdj/drive_path_forms.h"
#include "virtualdj/folder_key.h"

namespace velmaris::virtualdj {

Result<BrokenPathsReport> scan_virtualdj_broken_paths(fs::FileSystem& file_system, std::string_view drive_path,
                                                      const std::optional<std::filesystem::path>& user_folder) {
  auto database = find_virtualdj_database(file_system, drive_path, user_folder);
  if (!database) return std::unexpected(database.error());
  auto reader = DatabaseReader::open(file_system, *database);
  if (!reader) return std::unexpected(reader.error());

  const DrivePathForms forms(drive_path);
  BrokenPathsReport report;
  std::unordered_map<std::string, std::size_t> folder_index;  // key -> place in broken_by_folder
  auto count_line = [&](const DatabaseLine& line) {
    const auto value = file_path_value(line.text);
    // Lines without a FilePath value, or with an empty one, are not entries and are counted
    // nowhere.
    if (!value || value->raw.empty()) return;
    ++report.total_entries;
    const std::string path = decode_attribute_text(value->raw);
    if (exists(file_system, forms.local_path(path))) {
      ++report.ok_count;
      return;
    }
    ++report.broken_count;
    // A new key takes the next position in the vector: missing files under A, B, A give A at 0 and
    // B at 1, with counts 2 and 1.
    auto [place, added] = folder_index.try_emplace(folder_key(path), report.broken_by_folder.size());
    if (added) report.broken_by_folder.push_back(FolderCount{place->first, 0});
    ++report.broken_by_folder[place->second].count;
  };
  // Only whole lines matter here, so the piece callback does nothing.
  if (auto read = reader->read([](std::string_view) {}, count_line); !read) return std::unexpected(read.error());
  std::stable_sort(report.broken_by_folder.begin(), report.broken_by_folder.end(),
                   [](const FolderCount& a, const FolderCount& b) { return a.count > b.count; });
  return report;
}

}  // namespace velmaris::virtualdj
