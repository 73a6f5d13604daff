#include "organize/folder_spelling.h"

#include <optional>

#include "core/text/file_names.h"
#include "core/text/unicode.h"

namespace velmaris::organize {

std::string existing_folder_spelling(fs::FileSystem& file_system, std::string_view folder) {
  const std::string given(folder);
  if (file_system.stat(given)) return given;
  std::string_view trimmed = folder;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (!text::is_plain_name(name)) return given;
  const std::string parent = slash == std::string_view::npos ? "." : std::string(trimmed.substr(0, slash + 1));
  auto entries = fs::list_typed_entries(file_system, parent);
  if (!entries) return given;
  const std::string lower = text::to_lower(name);
  std::optional<std::string> chosen;
  for (const fs::FolderEntry& entry : *entries) {
    if (entry.type != fs::FileType::kFolder || text::to_lower(entry.name) != lower) continue;
    if (!chosen || entry.name < *chosen) chosen = entry.name;
  }
  if (!chosen) return given;
  return std::string(trimmed.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + *chosen;
}

}  // namespace velmaris::organize
