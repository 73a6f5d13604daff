/*
 * Moves each listed file into its folder under a free name, first with a rename that never
 * replaces. move_duplicate_files walks the pairs in order and tallies the outcomes. move_one
 * checks the source and folder and tries the rename, and copy_into_folder takes over only when
 * that rename fails with EXDEV. source_file_name supplies the name that both steps use.
 */
#include "dedup/move_duplicates.h"

#include <fmt/format.h>

#include <cerrno>

#include "core/fs/copy_file.h"
#include "core/fs/free_name.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_files.h"
#include "core/result.h"

namespace velmaris::dedup {
namespace {

using fs::path;

// The copy half, for a source on another file system than its folder.
Status copy_into_folder(fs::FileSystem& file_system, const path& source, const path& folder, std::string_view name,
                        std::uint64_t size) {
  // lstat does not follow links, so a symbolic link, even one to a regular file, is refused here
  // with the cross-device error text instead of being copied.
  auto status = file_system.lstat(source);
  if (!status) return Err("Failed to move {}: {}", name, status.error().text);
  if (status->type != fs::FileType::kRegular)
    return Err("Failed to move {}: {}", name, fs::fs_error(EXDEV).error().text);

  // Open (and so locked) until it is placed.
  auto copied = fs::copy_file_to_temporary(file_system, source, *status, folder / std::string(name));
  if (!copied) return Err("Failed to move {}: {}", name, copied.error().text);
  const path copy = copied->temporary.name;
  // The size was read in move_one before the rename was tried, so a file that grew or shrank since
  // then gives a mismatch and is not moved.
  if (copied->bytes != size) {
    (void)file_system.unlink(copy);
    return Err("Size mismatch copying {}: expected {}, got {}", name, size, copied->bytes);
  }

  auto placed = fs::place_under_free_name(file_system, folder, name, [&](const path& target) {
    return fs::rename_without_replacing(file_system, copy, target);
  });
  if (!placed) {
    (void)file_system.unlink(copy);
    return Err("Failed to move {}: {}", name, placed.error().text);
  }
  if (auto synced = file_system.sync_folder(folder); !synced) {
    // Not known to be durable: the source stays the only copy.
    (void)file_system.unlink(*placed);
    return Err("Failed to move {}: {}", name, synced.error().text);
  }

  // The source is removed only after the copy is placed and its folder synced; if removal fails,
  // both files remain.
  if (auto removed = file_system.unlink(source); !removed) {
    return Err("Copied {} but failed to remove source: {}", name, removed.error().text);
  }
  return Ok();
}

// One pair; the size moved, or the pair's error text.
Result<std::uint64_t> move_one(fs::FileSystem& file_system, const std::string& source_text,
                               const std::string& folder_text) {
  const path source = source_text;
  const path folder = folder_text;
  // The source is tested before the folder step, so a missing source never causes a folder to be
  // created.
  if (!file_system.stat(source)) return Err("Source not found: {}", source_text);
  if (!file_system.stat(folder)) {
    if (auto created = file_system.create_folders(folder); !created) {
      return Err("Cannot create dir {}: {}", folder_text, created.error().text);
    }
  }
  const std::string_view name = source_file_name(source_text);
  auto now = file_system.stat(source);
  const std::uint64_t size = now ? now->size : 0;

  auto renamed = fs::place_under_free_name(file_system, folder, name, [&](const path& target) {
    return fs::rename_without_replacing(file_system, source, target);
  });
  if (renamed) return size;
  // Only EXDEV falls through to copying; any other rename failure is reported with its own text.
  if (renamed.error_code() != EXDEV) return Err("Failed to move {}: {}", name, renamed.error().text);
  if (Status copied = copy_into_folder(file_system, source, folder, name, size); !copied) {
    return Err(copied.error());
  }
  return size;
}

}  // namespace

std::string_view source_file_name(std::string_view source) {
  while (true) {
    while (source.size() > 1 && source.back() == '/') source.remove_suffix(1);
    const std::size_t slash = source.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? source : source.substr(slash + 1);
    // A trailing '.' after a real parent is dropped and the loop runs again: 'a/b/.' becomes 'a/b'
    // and yields 'b', while '/.' and '.' reach the empty result below.
    if (last == "." && slash != std::string_view::npos && slash != 0) {
      source = source.substr(0, slash);
      continue;
    }
    if (last == "." || last == "..") return {};
    return last;
  }
}

DuplicateMoveResult move_duplicate_files(fs::FileSystem& file_system,
                                         const std::vector<std::pair<std::string, std::string>>& moves) {
  // Held for the whole loop, so it lives until every pair has been handled.
  const fs::LeftoverSweep sweep;
  DuplicateMoveResult result;
  for (const auto& [source, folder] : moves) {
    Result<std::uint64_t> moved = move_one(file_system, source, folder);
    if (moved) {
      ++result.moved;
      result.bytes_freed += *moved;
    } else {
      ++result.failed;
      result.errors.push_back(std::move(moved.error()));
    }
  }
  return result;
}

}  // namespace velmaris::dedup
