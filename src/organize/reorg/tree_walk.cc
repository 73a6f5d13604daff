/*
 * Walks a folder tree depth first, handing each entry to the callback before descending into it.
 * An entry whose listed kind is unknown is resolved with lstat, so a link is reported as a link
 * and never entered.
 */
#include "organize/reorg/tree_walk.h"

namespace velmaris::organize {
namespace {

using Kind = fs::ListedEntry::Kind;

Kind kind_of(const fs::FileStatus& status) {
  switch (status.type) {
    case fs::FileType::kRegular:
      return Kind::kRegular;
    case fs::FileType::kFolder:
      return Kind::kFolder;
    case fs::FileType::kSymlink:
      return Kind::kSymlink;
    case fs::FileType::kOther:
      break;
  }
  return Kind::kOther;
}

void walk_folder(fs::FileSystem& file_system, const fs::path& folder, int depth,
                 const std::function<void(const WalkedEntry&)>& visit) {
  auto entries = file_system.list_folder_entries(folder);
  if (!entries) return;
  for (fs::ListedEntry& listed : *entries) {
    // Aggregate members are initialised in order, so the path is built from listed.name before the
    // name is moved out.
    WalkedEntry entry{folder / listed.name, std::move(listed.name), listed.kind, depth};
    if (entry.kind == Kind::kUnknown) {
      auto status = file_system.lstat(entry.path);
      // An entry that cannot be lstat'd is dropped without a visit.
      if (!status) continue;
      entry.kind = kind_of(*status);
    }
    visit(entry);
    if (entry.kind == Kind::kFolder) walk_folder(file_system, entry.path, depth + 1, visit);
  }
}

}  // namespace

void walk_tree(fs::FileSystem& file_system, const fs::path& root,
               const std::function<void(const WalkedEntry&)>& visit) {
  walk_folder(file_system, root, 1, visit);
}

}  // namespace velmaris::organize
