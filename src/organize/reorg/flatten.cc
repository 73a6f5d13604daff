#include "organize/reorg/flatten.h"

#include <cerrno>
#include <span>
#include <unordered_set>
#include <utility>

#include "core/fs/move_file.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_files.h"
#include "core/text/unicode.h"
#include "core/text/utf8_lossy.h"
#include "organize/junk_files.h"
#include "organize/karaoke_pairs.h"
#include "organize/reorg/tree_walk.h"

namespace velmaris::organize {
namespace {

using Kind = fs::ListedEntry::Kind;

constexpr int kEmptyFolderPasses = 10;

Status check_root(fs::FileSystem& file_system, const std::string& folder_path) {
  auto status = file_system.stat(folder_path);
  if (!status || status->type != fs::FileType::kFolder) return Err("Not a directory: {}", folder_path);
  return Ok();
}

std::uint64_t size_of(fs::FileSystem& file_system, const fs::path& file) {
  auto status = file_system.lstat(file);
  return status ? status->size : 0;
}

struct CollectedFile {
  fs::path path;
  std::string name;  // the entry's bytes
  bool junk = false;
};

// The karaoke tracks among the files (karaoke_pairs.h): each moves up whole.
// Junk is deleted, never a half.
TracksToMove tracks_of(const std::vector<CollectedFile>& files) {
  return find_tracks_to_move(files.size(), [&files](std::size_t i) {
    const CollectedFile& file = files[i];
    return FileToMove{file.path.native(), file.junk ? std::string_view() : std::string_view(file.name), {}};
  });
}

// Moves the halves `members` of one karaoke track up into `root` under their
// own names, all or none, so that players still pair them there. Every name
// is looked at first; when one is taken, every half stays: one whose name
// holds a file of its own size is a duplicate, one whose name holds another
// fails "{name}: File exists (os error 17)" (no collision name: it would part
// the halves' names), and one whose name is free fails with the track's first
// such line. A move that fails puts the halves moved before it back (one that
// cannot go back counts as moved): it fails with its own line, the others
// with it.
void flatten_track(fs::FileSystem& file_system, const fs::path& root, const std::vector<CollectedFile>& files,
                   std::span<const std::size_t> members, FlattenResult& result) {
  std::string first;  // the track's first line
  std::vector<std::string> lines(members.size());
  std::vector<bool> duplicate(members.size());
  for (std::size_t k = 0; k < members.size(); ++k) {
    const CollectedFile& file = files[members[k]];
    auto existing = file_system.stat(root / file.name);
    if (!existing) continue;
    std::string line = text::utf8_lossy(file.name) + ": " + fs::fs_error(EEXIST).error().text;
    if (first.empty()) first = line;
    if (existing->size == size_of(file_system, file.path)) {
      duplicate[k] = true;
    } else {
      lines[k] = std::move(line);
    }
  }
  std::vector<bool> moved(members.size());
  if (first.empty()) {
    for (std::size_t k = 0; k < members.size(); ++k) {
      const CollectedFile& file = files[members[k]];
      if (Status done = fs::move_file(file_system, file.path, root / file.name); !done) {
        lines[k] = text::utf8_lossy(file.name) + ": " + done.error();
        first = lines[k];
        for (std::size_t back = 0; back < k; ++back) {
          const CollectedFile& half = files[members[back]];
          if (fs::move_file(file_system, root / half.name, half.path)) moved[back] = false;
        }
        break;
      }
      moved[k] = true;
    }
  }
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (moved[k]) {
      ++result.files_moved;
    } else if (duplicate[k]) {
      ++result.duplicates_skipped;
    } else {
      result.errors.push_back(lines[k].empty() ? first : std::move(lines[k]));
    }
  }
}

// Appends to `empty` the folders below `folder` whose listing can be read and
// holds no entry at all, in walk_tree's order; each folder is listed once.
void find_empty_folders(fs::FileSystem& file_system, const fs::path& folder, bool is_root,
                        std::vector<fs::path>& empty) {
  auto entries = file_system.list_folder_entries(folder);
  if (!entries) return;
  if (entries->empty()) {
    if (!is_root) empty.push_back(folder);
    return;
  }
  for (const fs::ListedEntry& listed : *entries) {
    fs::path child = folder / listed.name;
    if (listed.kind == Kind::kUnknown) {
      auto status = file_system.lstat(child);
      if (!status || status->type != fs::FileType::kFolder) continue;
    } else if (listed.kind != Kind::kFolder) {
      continue;
    }
    find_empty_folders(file_system, child, false, empty);
  }
}

// Removes the empty folders below `root`, innermost first, pass by pass.
std::uint64_t remove_empty_folders(fs::FileSystem& file_system, const fs::path& root) {
  std::uint64_t removed = 0;
  for (int pass = 0; pass < kEmptyFolderPasses; ++pass) {
    std::vector<fs::path> empty;
    find_empty_folders(file_system, root, true, empty);
    if (empty.empty()) break;
    for (const fs::path& folder : empty) {
      if (file_system.remove_folder(folder)) ++removed;
    }
  }
  return removed;
}

}  // namespace

std::string collision_name(std::string_view folder_name, std::string_view file_name) {
  std::string name(folder_name.empty() ? "sub" : folder_name);
  name += '_';
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    name += file_name;
  } else {
    name += file_name.substr(0, dot);
    name += '.';
    name += file_name.substr(dot + 1);
  }
  return name;
}

Result<FlattenResult> flatten_folder(fs::FileSystem& file_system, const std::string& folder_path) {
  if (Status root_ok = check_root(file_system, folder_path); !root_ok) return Err(root_ok.error());
  const fs::path root(folder_path);
  const fs::LeftoverSweep sweep;

  // A file's size matters only when its name is taken at the root; it is
  // read then (moving other files into the root does not change it).
  std::vector<CollectedFile> files;
  walk_tree(file_system, root, [&](const WalkedEntry& entry) {
    if (entry.depth < 2 || entry.kind != Kind::kRegular) return;
    files.push_back(CollectedFile{entry.path, entry.name, is_junk_file_name(text::utf8_lossy(entry.name))});
  });
  const TracksToMove tracks = tracks_of(files);

  FlattenResult result;
  std::vector<bool> handled(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (handled[i]) continue;
    const CollectedFile& file = files[i];
    if (file.junk) {
      (void)file_system.unlink(file.path);
      ++result.junk_removed;
      continue;
    }
    if (const std::span<const std::size_t> track = tracks.of(i); !track.empty()) {
      flatten_track(file_system, root, files, track, result);
      for (std::size_t member : track) handled[member] = true;
      continue;
    }
    const std::string name = text::utf8_lossy(file.name);
    const fs::path target = root / file.name;
    // Most names are free at the root: try the rename that never replaces
    // anything first. Any failure (the name taken, another device, a file
    // system that refuses the flag) leaves everything as it was and takes
    // the full way below, which decides as if this attempt had not been made.
    if (fs::rename_without_replacing(file_system, file.path, target)) {
      ++result.files_moved;
      continue;
    }
    auto existing = file_system.stat(target);
    if (!existing) {
      if (Status moved = fs::move_file(file_system, file.path, target); !moved) {
        result.errors.push_back(name + ": " + moved.error());
        continue;
      }
      ++result.files_moved;
      continue;
    }
    if (existing->size == size_of(file_system, file.path)) {
      ++result.duplicates_skipped;
      continue;
    }
    const std::string folder_name = text::utf8_lossy(file.path.parent_path().filename().string());
    const fs::path renamed_to = root / collision_name(folder_name, name);
    if (auto renamed = fs::rename_without_replacing(file_system, file.path, renamed_to); !renamed) {
      result.errors.push_back(name + ": " + renamed.error().text);
      continue;
    }
    ++result.collisions_renamed;
    ++result.files_moved;
  }
  result.dirs_removed = remove_empty_folders(file_system, root);
  return result;
}

Result<FlattenPreview> flatten_folder_preview(fs::FileSystem& file_system, const std::string& folder_path) {
  if (Status root_ok = check_root(file_system, folder_path); !root_ok) return Err(root_ok.error());
  FlattenPreview preview;
  std::unordered_set<std::string> seen;
  walk_tree(file_system, fs::path(folder_path), [&](const WalkedEntry& entry) {
    if (entry.kind == Kind::kFolder) ++preview.subfolder_count;
    if (entry.kind != Kind::kRegular) return;
    const std::string name = text::utf8_lossy(entry.name);
    if (is_junk_file_name(name)) {
      ++preview.junk_files;
      return;
    }
    preview.total_bytes += size_of(file_system, entry.path);
    std::string lower = text::to_lower(name);
    if (entry.depth >= 2) {
      ++preview.total_files_in_subfolders;
      if (seen.contains(lower)) ++preview.estimated_collisions;
    } else {
      ++preview.files_already_at_root;
    }
    seen.insert(std::move(lower));
  });
  return preview;
}

}  // namespace velmaris::organize
