#include "sync/drive_copy.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "core/fs/copy_file_into_place.h"
#include "core/fs/path_containment.h"
#include "core/fs/temporary_files.h"
#include "core/fs/temporary_name.h"
#include "core/text/unicode.h"
#include "core/text/utf8_lossy.h"
#include "sync/destination_inside_source.h"

namespace velmaris::sync {
namespace {

using fs::path;
using Clock = std::chrono::steady_clock;

std::uint64_t elapsed_ms(Clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::string text_of(const path& file) { return text::utf8_lossy(file.native()); }

// A folder as the file system knows it, whatever path reached it.
using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

FolderId id_of(const fs::FileStatus& status) { return {status.device, status.inode}; }

// The folders that a walk of one source never enters: the destination, the
// source root and the folders holding it.
struct Barrier {
  std::set<FolderId> blocked;

  static Barrier around(fs::FileSystem& file_system, const path& source_root, const path& destination) {
    Barrier barrier;
    if (auto status = file_system.stat(destination)) barrier.blocked.insert(id_of(*status));
    path folder = fs::resolved_path(source_root);
    while (!folder.empty()) {
      if (auto status = file_system.stat(folder)) barrier.blocked.insert(id_of(*status));
      if (!folder.has_relative_path()) break;
      folder = folder.parent_path();
    }
    return barrier;
  }
};

// What a walk keeps while it runs.
struct Walk {
  Walk(fs::FileSystem& file_system, const Barrier& barrier, std::set<FolderId>& written)
      : file_system(file_system), barrier(barrier), written(written) {}

  fs::FileSystem& file_system;
  const Barrier& barrier;
  std::set<FolderId>& written;     // the destination's folders this call has made or written into
  std::vector<FolderId> way_down;  // the folders being listed, root first
  std::uint64_t files_copied = 0;
  std::uint64_t bytes_copied = 0;
  std::uint64_t files_skipped = 0;
  std::uint64_t files_failed = 0;
  std::vector<std::string> errors;

  void add_error(std::string error) {
    if (errors.size() < kCopyErrorsKept) errors.push_back(std::move(error));
  }

  void copy(const path& source, const path& target, std::string_view error_name) {
    auto copied = fs::copy_file_replacing(file_system, source, target);
    if (copied) {
      ++files_copied;
      bytes_copied += *copied;
      return;
    }
    ++files_failed;
    add_error(fmt::format("{}: {}", error_name, copied.error().text));
  }
};

enum class EntryKind { kFile, kFolder, kLoop };

// What an entry of `own_type` (as listed) is, links followed; kLoop for a
// folder that the walk must not enter, however it is reached (a link, or a
// folder mounted a second time): the destination or a folder of the copy,
// the source root or a folder holding it, or a folder on the way down.
EntryKind kind_of(Walk& walk, const path& entry, fs::FileType own_type) {
  if (own_type != fs::FileType::kFolder && own_type != fs::FileType::kSymlink) return EntryKind::kFile;
  auto led_to = walk.file_system.stat(entry);
  // A folder that cannot be examined fails its listing; a dangling link its copy.
  if (!led_to) return own_type == fs::FileType::kFolder ? EntryKind::kFolder : EntryKind::kFile;
  if (led_to->type != fs::FileType::kFolder) return EntryKind::kFile;
  const FolderId id = id_of(*led_to);
  if (walk.barrier.blocked.contains(id) || walk.written.contains(id) ||
      std::find(walk.way_down.begin(), walk.way_down.end(), id) != walk.way_down.end()) {
    return EntryKind::kLoop;
  }
  return EntryKind::kFolder;
}

enum class Place { kFolder, kLink, kOther };

// Readies `target`, where the copy of a source folder goes, without ever
// following a link there: kLink when a symbolic link stands there (left as
// it is); kFolder for a folder, made now when missing (mode 0777 before the
// umask) and noted as one of the copy's; kOther when something else stands
// there or it cannot be made, so that the files below it fail one by one.
Place ready_folder(Walk& walk, const path& target) {
  auto found = walk.file_system.lstat(target);
  if (!found && found.error_code() == ENOENT) {
    auto made = walk.file_system.create_folder(target, 0777);
    if (!made && made.error_code() != EEXIST) return Place::kOther;
    found = walk.file_system.lstat(target);
  }
  if (!found) return Place::kOther;
  if (found->type == fs::FileType::kSymlink) return Place::kLink;
  if (found->type != fs::FileType::kFolder) return Place::kOther;
  walk.written.insert(id_of(*found));
  return Place::kFolder;
}

using LeftOut = bool (*)(std::string_view name);

// The files below `folder` that the walk would copy (`relative` is its
// path below the source root), each folder counted once; `first` gets the
// relative path of the first one found.
std::uint64_t count_files(Walk& walk, const path& folder, const std::string& relative, LeftOut left_out,
                          std::set<FolderId>& seen, std::string& first) {
  auto status = walk.file_system.stat(folder);
  if (!status || !seen.insert(id_of(*status)).second) return 0;
  auto entries = fs::list_typed_entries(walk.file_system, folder);
  if (!entries) return 0;
  std::uint64_t files = 0;
  for (const fs::FolderEntry& listed : *entries) {
    if (fs::is_temporary_file_name(listed.name)) continue;  // ours, half made: never the user's
    const path entry = folder / listed.name;
    const std::string entry_relative = relative + "/" + listed.name;
    switch (kind_of(walk, entry, listed.type)) {
      case EntryKind::kLoop:
        continue;
      case EntryKind::kFolder:
        files += count_files(walk, entry, entry_relative, left_out, seen, first);
        continue;
      case EntryKind::kFile:
        break;
    }
    if (left_out(text::utf8_lossy(listed.name))) continue;
    if (first.empty()) first = text::utf8_lossy(entry_relative);
    ++files;
  }
  return files;
}

// Fails every file below the source folder `folder` whose copy would go
// through the link `link` in the destination: counted in files_failed, with
// one error line for the link, naming the first of them.
void fail_below_link(Walk& walk, const path& folder, const std::string& relative, const path& link, LeftOut left_out) {
  std::set<FolderId> seen;
  std::string first;
  const std::uint64_t files = count_files(walk, folder, relative, left_out, seen, first);
  if (files == 0) return;
  walk.files_failed += files;
  walk.add_error(fmt::format("{}: the destination holds a link at {}", first, text_of(link)));
}

// Enters `folder` for the length of one listing.
class WayDown {
 public:
  WayDown(Walk& walk, const path& folder) : walk_(walk), status_(walk.file_system.stat(folder)) {
    walk.way_down.push_back(status_ ? id_of(*status_) : FolderId{});
  }
  ~WayDown() { walk_.way_down.pop_back(); }
  WayDown(const WayDown&) = delete;
  WayDown& operator=(const WayDown&) = delete;

  // Gives `copy` (the folder the listing was copied into) the times of the
  // folder listed, as `cp -a` does once a folder's contents are written. A
  // link at `copy` is not followed, and a failure changes nothing else.
  void keep_times_on(const path& copy) const {
    if (!status_) return;
    auto opened = walk_.file_system.open(copy, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (opened) (void)walk_.file_system.set_times(*opened, status_->accessed, status_->modified);
  }

 private:
  Walk& walk_;
  fs::FsResult<fs::FileStatus> status_;
};

bool left_out_of_clone(std::string_view name) {
  return name.starts_with('.') || name == "desktop.ini" || name == "Thumbs.db";
}

// Copies the files below `folder` to the same relative places below
// `destination_root`; `relative` is `folder` with the source root removed
// ("" for the root itself).
void copy_tree(Walk& walk, const path& folder, const std::string& relative, const path& destination_root,
               bool skip_existing) {
  auto entries = fs::list_typed_entries(walk.file_system, folder);
  if (!entries) {
    walk.add_error(fmt::format("Cannot read {}: {}", text_of(folder), entries.error().text));
    return;
  }
  const path copy_folder = relative.empty() ? destination_root : destination_root / relative;
  fs::sweep_before_writing_into(walk.file_system, copy_folder);
  WayDown entered(walk, folder);
  for (const fs::FolderEntry& listed : *entries) {
    const std::string& name = listed.name;
    if (fs::is_temporary_file_name(name)) continue;  // ours, half made: never the user's
    const path entry = folder / name;
    const std::string entry_relative = relative.empty() ? name : relative + "/" + name;
    const path target = destination_root / entry_relative;
    switch (kind_of(walk, entry, listed.type)) {
      case EntryKind::kLoop:
        walk.add_error(fmt::format("Cannot read {}: {}", text_of(entry), fs::fs_error(ELOOP).error().text));
        continue;
      case EntryKind::kFolder:
        if (ready_folder(walk, target) == Place::kLink) {
          fail_below_link(walk, entry, entry_relative, target, left_out_of_clone);
        } else {
          copy_tree(walk, entry, entry_relative, destination_root, skip_existing);
        }
        continue;
      case EntryKind::kFile:
        break;
    }
    if (left_out_of_clone(text::utf8_lossy(name))) continue;
    if (skip_existing && walk.file_system.stat(target)) {
      ++walk.files_skipped;
      continue;
    }
    walk.copy(entry, target, text::utf8_lossy(entry_relative));
  }
  entered.keep_times_on(copy_folder);
}

// The merge's names: lower-cased by full Unicode rules.
using NameSet = std::unordered_set<std::string>;

bool left_out_of_merge(std::string_view name) { return name.starts_with('.'); }

// Copies the files of `folder` into `destination_folder`; `relative` is
// `folder` with the source root removed ("" for the root itself).
void merge_tree(Walk& walk, const path& folder, const std::string& relative, const path& destination_folder,
                NameSet& names_taken, bool skip_duplicates) {
  auto entries = fs::list_typed_entries(walk.file_system, folder);
  if (!entries) return;
  fs::sweep_before_writing_into(walk.file_system, destination_folder);
  WayDown entered(walk, folder);
  for (const fs::FolderEntry& listed : *entries) {
    const std::string& name = listed.name;
    if (fs::is_temporary_file_name(name)) continue;  // ours, half made: never the user's
    const path entry = folder / name;
    const std::string entry_relative = relative.empty() ? name : relative + "/" + name;
    const path target = destination_folder / name;
    switch (kind_of(walk, entry, listed.type)) {
      case EntryKind::kLoop:
        continue;
      case EntryKind::kFolder:
        if (ready_folder(walk, target) == Place::kLink) {
          fail_below_link(walk, entry, entry_relative, target, left_out_of_merge);
        } else {
          merge_tree(walk, entry, entry_relative, target, names_taken, skip_duplicates);
        }
        continue;
      case EntryKind::kFile:
        break;
    }
    const std::string text_name = text::utf8_lossy(name);
    if (left_out_of_merge(text_name)) continue;
    std::string key = text::to_lower(text_name);
    // The name set sees the destination's top level only: a file deeper in
    // the destination at this very path would otherwise be replaced.
    if (skip_duplicates && (names_taken.contains(key) || walk.file_system.lstat(target))) {
      ++walk.files_skipped;
      continue;
    }
    const std::uint64_t copied_before = walk.files_copied;
    walk.copy(entry, target, text_name);
    if (walk.files_copied != copied_before) names_taken.insert(std::move(key));
  }
  entered.keep_times_on(destination_folder);
}

std::string cannot_create(std::string_view reason) { return fmt::format("Cannot create destination: {}", reason); }

// Creates the destination unless it can be examined already.
Status prepare_destination(fs::FileSystem& file_system, const path& destination) {
  if (file_system.stat(destination)) return Ok();
  auto created = file_system.create_folders(destination);
  if (!created) return Err(cannot_create(created.error().text));
  return Ok();
}

}  // namespace

Result<CloneResult> clone_drive(fs::FileSystem& file_system, std::string_view source_text,
                                std::string_view destination_text, bool skip_existing) {
  const Clock::time_point start = Clock::now();
  const path source(source_text);
  const path destination(destination_text);
  if (source_text.find('\0') != std::string_view::npos || !file_system.stat(source)) {
    return Err("Source not found: {}", source_text);
  }
  if (destination_text.find('\0') != std::string_view::npos) {
    return Err(cannot_create(fs::fs_error(EINVAL).error().text));
  }
  if (Status apart = check_no_overlap(file_system, source_text, destination_text); !apart) {
    return Err(apart.error());
  }
  if (Status ready = prepare_destination(file_system, destination); !ready) return Err(ready.error());

  const fs::LeftoverSweep sweep;
  const Barrier barrier = Barrier::around(file_system, source, destination);
  std::set<FolderId> written;
  Walk walk(file_system, barrier, written);
  copy_tree(walk, source, "", destination, skip_existing);
  (void)file_system.sync_file_system(destination);

  CloneResult result;
  result.source_path = std::string(source_text);
  result.destination_path = std::string(destination_text);
  result.files_copied = walk.files_copied;
  result.bytes_copied = walk.bytes_copied;
  result.files_skipped = walk.files_skipped;
  result.files_failed = walk.files_failed;
  result.errors = std::move(walk.errors);
  result.duration_ms = elapsed_ms(start);
  return result;
}

Result<MergeResult> merge_drives(fs::FileSystem& file_system, const std::vector<std::string>& sources,
                                 std::string_view destination_text, bool skip_duplicates) {
  const Clock::time_point start = Clock::now();
  const path destination(destination_text);
  if (destination_text.find('\0') != std::string_view::npos) {
    return Err(cannot_create(fs::fs_error(EINVAL).error().text));
  }
  // Judged before anything is made: a destination inside a source fails the
  // call; a source inside the destination is that source's error line.
  std::vector<std::optional<std::string>> refused(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (Status outside = check_destination_outside_source(file_system, sources[i], destination_text); !outside) {
      return Err(outside.error());
    }
    if (Status outside = check_source_outside_destination(file_system, sources[i], destination_text); !outside) {
      refused[i] = std::move(outside.error());
    }
  }
  if (Status ready = prepare_destination(file_system, destination); !ready) return Err(ready.error());
  const fs::LeftoverSweep sweep;

  NameSet names_taken;
  if (skip_duplicates) {
    if (auto names = file_system.list_folder(destination)) {
      for (const std::string& name : *names) names_taken.insert(text::to_lower(name));
    }
  }

  MergeResult result;
  std::vector<std::string> errors;
  std::set<FolderId> written;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string& source_text = sources[i];
    const path source(source_text);
    if (source_text.find('\0') != std::string::npos || !file_system.stat(source)) {
      if (errors.size() < kCopyErrorsKept) errors.push_back(fmt::format("Source not found: {}", source_text));
      continue;
    }
    if (refused[i]) {
      if (errors.size() < kCopyErrorsKept) errors.push_back(std::move(*refused[i]));
      continue;
    }
    const Barrier barrier = Barrier::around(file_system, source, destination);
    Walk walk(file_system, barrier, written);
    walk.errors = std::move(errors);
    merge_tree(walk, source, "", destination, names_taken, skip_duplicates);
    errors = std::move(walk.errors);
    result.files_copied += walk.files_copied;
    result.files_skipped += walk.files_skipped;
    result.files_failed += walk.files_failed;
    result.bytes_copied += walk.bytes_copied;
  }
  (void)file_system.sync_file_system(destination);
  result.errors = std::move(errors);
  result.duration_ms = elapsed_ms(start);
  return result;
}

}  // namespace velmaris::sync
