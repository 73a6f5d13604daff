/*
 * Removes folders that hold only dot-named entries, deletes "._" files across a tree, and lists a
 * folder's regular files. Each batch function reports through a BatchResult, counting one success
 * or one failure per folder or file and keeping one message per failure. The folder removal first
 * checks everything with one listing, and only then deletes, working from a fresh listing.
 */
#include "organize/reorg/folder_cleanup.h"

#include <algorithm>
#include <utility>

#include "core/text/utf8_lossy.h"
#include "organize/reorg/tree_walk.h"

namespace velmaris::organize {
namespace {

using Kind = fs::ListedEntry::Kind;

// The message of a folder that cannot be removed, or an empty text once it is.
std::string remove_hidden_only_folder(fs::FileSystem& file_system, const std::string& folder) {
  // lstat, not stat, so a link to a folder fails the kind test below and nothing it points to is
  // touched.
  auto status = file_system.lstat(folder);
  if (!status) return "Not found: " + folder;
  if (status->type != fs::FileType::kFolder) return "Not a directory: " + folder;
  auto names = file_system.list_folder(folder);
  if (!names) return "Cannot read " + folder + ": " + names.error().text;
  for (const std::string& name : *names) {
    if (!name.starts_with('.')) return "Not empty (has files): " + folder;
  }
  // The first listing only decides; entries are unlinked from a fresh listing, and any that
  // survive make remove_folder fail with its own message.
  if (auto again = file_system.list_folder(folder)) {
    for (const std::string& name : *again) {
      if (name.starts_with('.')) (void)file_system.unlink(fs::path(folder) / name);
    }
  }
  if (auto removed = file_system.remove_folder(folder); !removed) {
    return "Failed to remove " + folder + ": " + removed.error().text;
  }
  return {};
}

// "._song.mp3" and a bare "._" match; "_.song" does not.
bool is_metadata_file_name(std::string_view name) { return name.size() >= 2 && name.starts_with("._"); }

}  // namespace

BatchResult delete_empty_folders(fs::FileSystem& file_system, const std::vector<std::string>& paths) {
  BatchResult result;
  for (const std::string& path : paths) {
    std::string error = remove_hidden_only_folder(file_system, path);
    if (error.empty()) {
      ++result.succeeded;
    } else {
      ++result.failed;
      // utf8_lossy keeps a message readable even when the path is not valid UTF-8.
      result.errors.push_back(text::utf8_lossy(error));
    }
  }
  return result;
}

BatchResult clean_metadata_files(fs::FileSystem& file_system, const std::string& drive_path) {
  BatchResult result;
  auto delete_file = [&](const fs::path& file) {
    if (auto deleted = file_system.unlink(file); !deleted) {
      ++result.failed;
      result.errors.push_back(text::utf8_lossy(file.string()) + ": " + deleted.error().text);
    } else {
      ++result.succeeded;
    }
  };
  const fs::path root(drive_path);
  auto status = file_system.stat(root);
  // A missing drive path is not an error: the result stays at zero counts.
  if (!status) return result;
  if (status->type == fs::FileType::kRegular) {
    // A path that is itself a regular file, or a link to one, is judged by its own name only.
    if (is_metadata_file_name(text::utf8_lossy(root.filename().string()))) delete_file(root);
    return result;
  }
  if (status->type != fs::FileType::kFolder) return result;
  walk_tree(file_system, root, [&](const WalkedEntry& entry) {
    if (entry.kind == Kind::kRegular && is_metadata_file_name(text::utf8_lossy(entry.name))) delete_file(entry.path);
  });
  return result;
}

Result<std::vector<std::string>> get_folder_filenames(fs::FileSystem& file_system, const std::string& path) {
  auto status = file_system.stat(path);
  if (!status || status->type != fs::FileType::kFolder) return Err("Path not found or not a directory: {}", path);
  std::vector<std::string> names;
  auto entries = file_system.list_folder_entries(path);
  if (!entries) return names;
  for (fs::ListedEntry& entry : *entries) {
    Kind kind = entry.kind;
    // The listing gave no kind, so the entry is lstat'ed without following links; an entry lstat
    // cannot read is dropped.
    if (kind == Kind::kUnknown) {
      auto entry_status = file_system.lstat(fs::path(path) / entry.name);
      if (!entry_status) continue;
      kind = entry_status->type == fs::FileType::kRegular ? Kind::kRegular : Kind::kOther;
    }
    if (kind == Kind::kRegular && text::is_valid_utf8(entry.name)) names.push_back(std::move(entry.name));
  }
  std::ranges::stable_sort(names);
  return names;
}

}  // namespace velmaris::organize
