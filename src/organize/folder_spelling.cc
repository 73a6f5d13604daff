#include "organize/folder_spelling.h"

#include <optional>

#include "core/text/file_names.h"
#include "core/text/unicode.h"

namespace velmaris::organize {
namespace {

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

}  // namespace

FolderSpeller::Listing FolderSpeller::listing_of(fs::FileSystem& file_system, const std::string& parent) {
  Listing listing;
  auto entries = fs::list_typed_entries(file_system, parent);
  if (!entries) return listing;
  for (fs::FolderEntry& entry : *entries) {
    if (entry.type == fs::FileType::kFolder) {
      auto [at, added] = listing.folders.try_emplace(text::to_lower(entry.name), entry.name);
      if (!added && entry.name < at->second) at->second = entry.name;
    }
    listing.names.insert(std::move(entry.name));
  }
  return listing;
}

std::optional<std::string> FolderSpeller::listed_spelling(const Listing& listing, std::string_view name,
                                                          const std::string& lower) {
  // Its own name first: on a volume that tells case apart a twin beside it is
  // another folder. On one that ignores case the name answers only as the
  // folder listed under its stored spelling, which is the one taken.
  if (listing.names.contains(std::string(name))) return std::string(name);
  const auto found = listing.folders.find(lower);
  if (found == listing.folders.end()) return std::nullopt;
  return found->second;
}

std::string existing_folder_spelling(fs::FileSystem& file_system, std::string_view folder) {
  FolderSpeller speller(file_system);
  return speller.spelt(folder);
}

std::string FolderSpeller::spelt(std::string_view folder) {
  const std::optional<AskedFolder> asked = split_folder(folder);
  if (!asked) return std::string(folder);
  std::string parent = asked->parent();
  auto listed = parents_.find(parent);
  if (listed == parents_.end()) {
    Listing listing = listing_of(file_system_, parent);
    listed = parents_.emplace(std::move(parent), std::move(listing)).first;
  }
  Listing& listing = listed->second;
  std::string lower = text::to_lower(asked->name);
  if (std::optional<std::string> spelling = listed_spelling(listing, asked->name, lower)) {
    if (*spelling == asked->name) return std::string(folder);
    return std::string(asked->prefix) + *spelling;
  }
  // Not there: the caller makes it as asked, and a later twin joins it.
  listing.folders.emplace(std::move(lower), std::string(asked->name));
  return std::string(folder);
}

}  // namespace velmaris::organize
