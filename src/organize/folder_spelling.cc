#include "organize/folder_spelling.h"

#include <optional>

#include "core/text/file_names.h"
#include "core/text/unicode.h"

namespace velmaris::organize {
namespace {

using Spellings = std::unordered_map<std::string, std::string>;

// A folder asked for: the text up to its last name (with the separator;
// empty for a bare name) and that name, trailing separators dropped.
struct AskedFolder {
  std::string_view prefix;
  std::string_view name;
  std::string parent() const { return prefix.empty() ? std::string(".") : std::string(prefix); }
};

// None when the last name is not one plain name ("..", "/"): such a folder
// keeps its spelling.
std::optional<AskedFolder> split_folder(std::string_view folder) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
  const std::size_t slash = folder.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
  if (!text::is_plain_name(name)) return std::nullopt;
  return AskedFolder{folder.substr(0, slash == std::string_view::npos ? 0 : slash + 1), name};
}

// The folders (not links) in `parent` by lower-cased name, each with the
// first of its spellings in byte order; none when it cannot be listed.
Spellings folder_spellings(fs::FileSystem& file_system, const std::string& parent) {
  Spellings spellings;
  auto entries = fs::list_typed_entries(file_system, parent);
  if (!entries) return spellings;
  for (const fs::FolderEntry& entry : *entries) {
    if (entry.type != fs::FileType::kFolder) continue;
    auto [at, added] = spellings.try_emplace(text::to_lower(entry.name), entry.name);
    if (!added && entry.name < at->second) at->second = entry.name;
  }
  return spellings;
}

}  // namespace

std::string existing_folder_spelling(fs::FileSystem& file_system, std::string_view folder) {
  std::string given(folder);
  if (file_system.stat(given)) return given;
  const std::optional<AskedFolder> asked = split_folder(folder);
  if (!asked) return given;
  const Spellings spellings = folder_spellings(file_system, asked->parent());
  const auto found = spellings.find(text::to_lower(asked->name));
  if (found == spellings.end()) return given;
  return std::string(asked->prefix) + found->second;
}

std::string FolderSpeller::spelt(std::string_view folder) {
  std::string given(folder);
  if (file_system_.stat(given)) return given;
  const std::optional<AskedFolder> asked = split_folder(folder);
  if (!asked) return given;
  std::string parent = asked->parent();
  auto listed = parents_.find(parent);
  if (listed == parents_.end()) {
    Spellings spellings = folder_spellings(file_system_, parent);
    listed = parents_.emplace(std::move(parent), std::move(spellings)).first;
  }
  const auto at = listed->second.try_emplace(text::to_lower(asked->name), asked->name).first;
  return std::string(asked->prefix) + at->second;
}

}  // namespace velmaris::organize
