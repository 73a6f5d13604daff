#include "organize/wizard/wizard_actions.h"

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <span>

#include "core/fs/made_folders.h"
#include "core/fs/move_across_devices.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_files.h"
#include "core/rounding.h"
#include "core/text/file_names.h"
#include "core/text/utf8_lossy.h"
#include "core/time_format.h"
#include "organize/drive_bounds.h"
#include "organize/karaoke_pairs.h"
#include "organize/organize_paths.h"
#include "organize/reorg/file_moves.h"
#include "organize/wizard/drive_walks.h"
#include "organize/wizard/undo_manifest.h"
#include "profiles/activity_log.h"

namespace velmaris::organize {
namespace {

// Enough for any trash name a person would make by hand.
constexpr int kMaxTrashSuffix = 10000;
// The longest name of a folder entry (bytes) on the drives' file systems.
constexpr std::size_t kMaxNameBytes = NAME_MAX;

constexpr std::string_view kUnrecordedPrefix = "Could not record the undo for ";

fs::path path_of(std::string_view text) { return fs::path(std::string(text)); }

std::string text_of(const fs::path& file) { return text::utf8_lossy(file.native()); }

// The last component as raw bytes, "" when there is none.
std::string raw_name_of(std::string_view path) {
  const std::optional<std::string_view> last = text::last_path_component(path);
  return last ? std::string(*last) : std::string();
}

std::string name_of(std::string_view path) { return text::utf8_lossy(raw_name_of(path)); }

bool exists(fs::FileSystem& file_system, const fs::path& file) { return file_system.stat(file).has_value(); }

// Writes the activity entry of an action that recorded its changes under
// `manifest`, saying so when that kept an unreadable manifest aside.
void log(const WizardSeams& seams, const ManifestLock& manifest, std::string_view action, std::string_view details) {
  std::string text(details);
  if (!manifest.kept_aside().empty()) {
    text += fmt::format("; the drive's undo record could not be read and was kept as {}", manifest.kept_aside());
  }
  (void)profiles::log_activity(seams.file_system, seams.activity_log, seams.clock, action, text);
}

// Ok when the wizard may act on `item`: inside the drive, and not one of its
// own files (the trash and what is in it, the undo manifest).
Status check_item(const DriveBounds& bounds, std::string_view item) {
  if (Status inside = bounds.check(item); !inside) return inside;
  return check_not_wizard_own(bounds, item);
}

// Whether `error` is one of check_item's texts, passed on as they stand.
bool is_refusal(std::string_view error) { return DriveBounds::is_outside_error(error) || is_wizard_own_error(error); }

// `folder` in the drive path, created there (never the drive path's own
// missing parents). The folders made (create_folders_made), or the OS error.
fs::FsResult<std::vector<fs::path>> create_in_drive(fs::FileSystem& file_system, std::string_view drive_path,
                                                    const fs::path& folder) {
  auto drive = file_system.stat(path_of(drive_path));
  if (!drive) return std::unexpected(drive.error());
  if (drive->type != fs::FileType::kFolder) return fs::fs_error(ENOTDIR);
  return fs::create_folders_made(file_system, folder);
}

// The drive's trash folder, which need not exist yet (it is made only when
// an item is about to go in: trash_recorded). Fails when something else
// stands there: a link is never followed, so nothing trashed can leave the
// drive through it.
Result<fs::path> trash_folder(fs::FileSystem& file_system, std::string_view drive_path) {
  const fs::path trash = path_of(drive_path) / kTrashFolderName;
  auto status = file_system.lstat(trash);
  if (status && status->type != fs::FileType::kFolder) {
    return Err("The drive's trash is not a folder: {}", text_of(trash));
  }
  return trash;
}

// Moves `item` to `target` in the drive's `trash`, which is made first when
// missing (inside the drive path, as a folder; never through a link put there
// since it was looked at), and removed again when the move fails.
fs::FsStatus move_into_trash(fs::FileSystem& file_system, std::string_view drive_path, const fs::path& trash,
                             const fs::path& item, const fs::path& target) {
  std::vector<fs::path> made;
  if (file_system.lstat(trash).error_code() == ENOENT) {
    auto created = create_in_drive(file_system, drive_path, trash);
    if (!created) return std::unexpected(created.error());
    made = std::move(*created);
  }
  auto status = file_system.lstat(trash);
  if (!status) return std::unexpected(status.error());
  fs::FsStatus moved = status->type == fs::FileType::kFolder ? fs::rename_without_replacing(file_system, item, target)
                                                             : fs::FsStatus(fs::fs_error(ENOTDIR));
  if (!moved) fs::remove_made_folders(file_system, made);
  return moved;
}

// The name under which an item called `raw_name` goes into the trash at
// `attempt` (1, 2, ...): the name, `stamp`, and "_{attempt}" from the second
// attempt on, the name cut (never inside a UTF-8 sequence) so that the whole
// is one name the file system takes.
std::string trash_name(std::string_view raw_name, std::string_view stamp, int attempt) {
  std::string suffix(stamp);
  if (attempt > 1) suffix += fmt::format("_{}", attempt);
  return std::string(text::utf8_prefix(raw_name, kMaxNameBytes - suffix.size())) + suffix;
}

std::string unrecorded(std::string_view name, std::string_view reason) {
  return fmt::format("{}{}: {}", kUnrecordedPrefix, name, reason);
}

// Moves `item` into `trash` under the first free trash name, its undo entry
// (action "trash", stamped `timestamp`) recorded first in `manifest`. The
// trash path, or the item's error line.
Result<fs::path> trash_recorded(fs::FileSystem& file_system, const ManifestLock& manifest, const std::string& item_text,
                                const fs::path& trash, std::string_view stamp, const std::string& timestamp) {
  const fs::path item = path_of(item_text);
  const std::string raw_name = raw_name_of(item_text);
  const std::string name = text::utf8_lossy(raw_name);
  if (raw_name.empty()) return Err("{}: {}", name, fs::fs_error(EINVAL).error().text);
  for (int attempt = 1; attempt <= kMaxTrashSuffix; ++attempt) {
    const fs::path target = trash / trash_name(raw_name, stamp, attempt);
    auto taken = file_system.lstat(target);
    if (taken) continue;
    if (taken.error_code() != ENOENT) return Err("{}: {}", name, taken.error().text);
    Result<fs::FsStatus> moved =
        make_recorded_change(file_system, manifest, UndoEntry{timestamp, "trash", item_text, text_of(target), true, {}},
                             [&] { return move_into_trash(file_system, manifest.drive_path(), trash, item, target); });
    if (!moved) return Err(unrecorded(name, moved.error()));
    if (*moved) return target;
    // EEXIST: the name was taken since it was looked at.
    if (moved->error_code() != EEXIST) return Err("{}: {}", name, moved->error().text);
  }
  return Err("{}: {}", name, fs::fs_error(EEXIST).error().text);
}

// "HHMMSS" of the local time now.
std::string local_time_digits(const Clock& clock) {
  const std::string stamp = format_local_date_time(clock.now());  // "YYYY-MM-DD HH:MM:SS"
  return stamp.substr(11, 2) + stamp.substr(14, 2) + stamp.substr(17, 2);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> identity_of(fs::FileSystem& file_system, const fs::path& file) {
  auto status = file_system.stat(file);
  if (!status) return std::nullopt;
  return std::pair{status->device, status->inode};
}

// The files an entry moved by a merge brings along: one for a file (or a
// link to one), those of a sub-folder at any depth, none for anything else.
std::uint64_t files_of(fs::FileSystem& file_system, const fs::path& entry) {
  auto status = file_system.lstat(entry);
  if (status && status->type == fs::FileType::kFolder) return dir_file_count(file_system, entry);
  if (status && status->type == fs::FileType::kSymlink) status = file_system.stat(entry);
  return status && status->type == fs::FileType::kRegular ? 1 : 0;
}

// Moves the entries of `folder` whose names `target` lacks into it; the
// number of files they brought along.
std::uint64_t merge_entries(fs::FileSystem& file_system, const fs::path& folder, const fs::path& target) {
  std::uint64_t moved = 0;
  auto names = file_system.list_folder(folder);
  if (!names) return 0;
  for (const std::string& name : *names) {
    if (file_system.lstat(target / name)) continue;
    if (fs::rename_without_replacing(file_system, folder / name, target / name))
      moved += files_of(file_system, target / name);
  }
  return moved;
}

enum class TrashNaming { kOwnName, kTimeSuffix };

Result<WizardActionResult> trash_items(const WizardSeams& seams, const ManifestLock& manifest,
                                       const std::vector<std::string>& paths, TrashNaming naming) {
  fs::FileSystem& file_system = seams.file_system;
  const std::string_view drive_path = manifest.drive_path();
  const Result<fs::path> trash = trash_folder(file_system, drive_path);
  if (!trash) return Err(trash.error());
  const DriveBounds bounds(file_system, drive_path);
  const std::string timestamp = format_local_date_time(seams.clock.now());
  DirSizes sizes(file_system);
  WizardActionResult result;
  result.action = naming == TrashNaming::kOwnName ? "remove_junk" : "delete_folders";
  for (const std::string& item_text : paths) {
    if (Status usable = check_item(bounds, item_text); !usable) {
      result.errors.push_back(std::move(usable.error()));
      continue;
    }
    const fs::path item = path_of(item_text);
    auto status = file_system.stat(item);
    if (!status) continue;
    std::string stamp;
    std::uint64_t size = 0;
    if (naming == TrashNaming::kOwnName) {
      size = status->type == fs::FileType::kFolder ? sizes.of(item) : status->size;
    } else {
      size = sizes.of(item);
      stamp = "_" + local_time_digits(seams.clock);
    }
    Result<fs::path> moved = trash_recorded(file_system, manifest, item_text, *trash, stamp, timestamp);
    if (!moved) {
      result.errors.push_back(std::move(moved.error()));
      continue;
    }
    // What was moved may have been a link or folder that an item further on
    // reaches through.
    bounds.forget();
    const std::string name = name_of(item_text);
    ++result.items_processed;
    result.details.push_back(naming == TrashNaming::kOwnName
                                 ? fmt::format("Trashed: {}", name)
                                 : fmt::format("Trashed: {} ({})", name, format_size_short(size)));
    result.bytes_freed += size;
  }
  return result;
}

// Moves `source` to `destination`: by rename within a device, else by copy.
// The bytes moved (`renamed_size` after a rename, else the bytes copied), or
// the OS error.
fs::FsResult<std::uint64_t> move_loose(fs::FileSystem& file_system, const fs::path& source, const fs::path& destination,
                                       std::uint64_t renamed_size) {
  auto renamed = fs::rename_without_replacing(file_system, source, destination);
  if (renamed) return renamed_size;
  if (renamed.error_code() != EXDEV) return std::unexpected(renamed.error());
  auto status = file_system.lstat(source);
  if (!status) return std::unexpected(status.error());
  auto copied = fs::move_across_devices(file_system, source, *status, destination);
  if (!copied) return std::unexpected(copied.error());
  return status->size;
}

// What became of one loose file: moved (with the bytes moved), failed (its
// error line), or neither (skipped silently).
struct LooseOutcome {
  bool moved = false;
  std::uint64_t bytes = 0;
  std::string error;
};

// The loose files that the survey sends with the halves of one karaoke track
// to one folder, as tracks (karaoke_pairs.h, on their paths).
TracksToMove loose_tracks(const std::vector<LooseFile>& files) {
  return find_tracks_to_move(files.size(), [&files](std::size_t i) {
    const std::optional<std::string_view> name = text::last_path_component(files[i].path);
    return FileToMove{files[i].path, name.value_or(std::string_view()), files[i].suggested_folder};
  });
}

// Moves the loose files `members` (one file, or the halves of one track, all
// bound for one suggested folder) into their folder in `manifest`'s drive,
// all or none, filling their `outcomes`. Every file is checked, the folder
// made and every destination looked at (for a track, every source too)
// before anything moves; the entries of all are recorded in one write, and
// a move that fails puts the halves moved before it back. A half that cannot
// move keeps the others in place: it fails with its own line (a taken
// destination is skipped silently), the others with the track's first line
// ("Destination exists: {destination}" for a taken one).
void move_loose_track(fs::FileSystem& file_system, const DriveBounds& bounds, const ManifestLock& manifest,
                      const std::string& timestamp, const std::vector<LooseFile>& files,
                      std::span<const std::size_t> members, std::vector<LooseOutcome>& outcomes) {
  const std::string_view drive_path = manifest.drive_path();
  const fs::path folder = path_of(drive_path) / files[members.front()].suggested_folder;
  std::vector<fs::path> destinations;
  std::string first;                         // the track's first refusal
  std::vector<bool> silent(members.size());  // skipped without a line
  auto refuse = [&](std::size_t k, std::string line) {
    if (first.empty()) first = line;
    outcomes[members[k]].error = std::move(line);
  };
  for (std::size_t k = 0; k < members.size(); ++k) {
    const LooseFile& file = files[members[k]];
    destinations.push_back(folder / file.filename);
    Status usable = check_plain_name(file.filename);
    if (usable) usable = check_plain_name(file.suggested_folder);
    if (usable) usable = check_item(bounds, file.path);
    if (usable) usable = check_item(bounds, destinations.back().native());
    if (!usable) refuse(k, std::move(usable.error()));
  }
  // The folder made for this track, removed again when none of it moves.
  std::vector<fs::path> made;
  if (first.empty()) {
    if (auto created = create_in_drive(file_system, drive_path, folder); !created) {
      for (std::size_t k = 0; k < members.size(); ++k) {
        refuse(k, fmt::format("Cannot create {}: {}", text_of(folder), created.error().text));
      }
    } else {
      made = std::move(*created);
    }
  }
  if (first.empty()) {
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (!exists(file_system, destinations[k])) continue;
      silent[k] = true;
      if (first.empty()) first = fmt::format(fmt::runtime(kScatteredMoveTexts.target_exists), text_of(destinations[k]));
    }
  }
  if (first.empty() && members.size() > 1) {
    // A half gone since the survey: nothing moves only to be put back.
    for (std::size_t k = 0; k < members.size(); ++k) {
      const LooseFile& file = files[members[k]];
      if (auto there = file_system.lstat(path_of(file.path)); !there) {
        refuse(k, fmt::format("{}: {}", file.filename, there.error().text));
      }
    }
  }
  if (!first.empty()) {
    for (std::size_t k = 0; k < members.size(); ++k) {
      LooseOutcome& outcome = outcomes[members[k]];
      if (!silent[k] && outcome.error.empty()) outcome.error = first;
    }
    fs::remove_made_folders(file_system, made);
    return;
  }

  std::vector<UndoEntry> entries;
  for (std::size_t k = 0; k < members.size(); ++k) {
    entries.push_back(UndoEntry{timestamp, "move", files[members[k]].path, text_of(destinations[k]), true, {}});
  }
  Result<std::vector<bool>> moved = make_recorded_changes(file_system, manifest, entries, [&] {
    std::vector<bool> done_halves(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
      const LooseFile& file = files[members[k]];
      fs::FsResult<std::uint64_t> done = move_loose(file_system, path_of(file.path), destinations[k], file.size_bytes);
      if (done) {
        done_halves[k] = true;
        outcomes[members[k]].bytes = *done;
        continue;
      }
      first = fmt::format("{}: {}", file.filename, done.error().text);
      // The halves moved so far go back (one that cannot stays moved, and
      // counts as moved); the later ones are not tried.
      for (std::size_t back = 0; back < k; ++back) {
        if (move_loose(file_system, destinations[back], path_of(files[members[back]].path), 0)) {
          done_halves[back] = false;
        }
      }
      break;
    }
    return done_halves;
  });
  bool any_moved = false;
  for (std::size_t k = 0; k < members.size(); ++k) {
    LooseOutcome& outcome = outcomes[members[k]];
    if (!moved) {
      outcome.error = unrecorded(files[members[k]].filename, moved.error());
    } else if ((*moved)[k]) {
      outcome.moved = true;
      any_moved = true;
    } else {
      outcome.error = first;
    }
  }
  if (!any_moved) fs::remove_made_folders(file_system, made);
}

}  // namespace

std::string format_size_short(std::uint64_t bytes) {
  constexpr double kKiB = 1024.0;
  const double size = static_cast<double>(bytes);
  if (size < kKiB) return fmt::format("{} B", bytes);
  if (size < kKiB * kKiB) return format_fixed(size / kKiB, 1) + " KB";
  if (size < kKiB * kKiB * kKiB) return format_fixed(size / (kKiB * kKiB), 1) + " MB";
  return format_fixed(size / (kKiB * kKiB * kKiB), 1) + " GB";
}

namespace {

// rename_or_merge_folder under `manifest`, the lock of its drive.
Result<std::string> rename_or_merge_locked(const WizardSeams& seams, const ManifestLock& manifest,
                                           std::string_view folder_path, std::string_view new_name) {
  const std::string_view drive_path = manifest.drive_path();
  fs::FileSystem& file_system = seams.file_system;
  const DriveBounds bounds(file_system, drive_path);
  if (Status usable = check_item(bounds, folder_path); !usable) return Err(usable.error());
  if (Status plain = check_plain_name(new_name); !plain) return Err(plain.error());
  const fs::path folder = path_of(folder_path);
  if (!exists(file_system, folder)) return Err("Folder not found");

  // A rename onto itself would change nothing and yet read as done (and
  // leave an undo entry that undoes nothing).
  if (raw_name_of(folder_path) == new_name) {
    return Err("Nothing to rename: {} already has that name", name_of(folder_path));
  }
  const std::string_view trimmed = without_trailing_slashes(folder_path);
  const fs::path new_path = path_of(trimmed).parent_path() / std::string(new_name);
  // Neither renamed to the trash's or the manifest's name nor merged into them.
  if (Status usable = check_item(bounds, new_path.native()); !usable) return Err(usable.error());

  if (file_system.lstat(new_path)) {
    // Only a folder (or a link to one) takes a merge: a file of that name, or
    // a link that leads nowhere, would take nothing, and the merge would read
    // as done.
    if (auto taken = file_system.stat(new_path); !taken || taken->type != fs::FileType::kFolder) {
      return Err("Rename failed: {} already exists and is not a folder", text_of(new_path));
    }
    // Nor is anything but a folder merged: a file has no entries to move in,
    // and the merge would read as done.
    if (auto merged = file_system.stat(folder); !merged || merged->type != fs::FileType::kFolder) {
      return Err("Rename failed: {} already exists and {} is not a folder", text_of(new_path),
                 text::utf8_lossy(folder_path));
    }
    // A merge moves the entries of one folder into another: both must be
    // the drive's own folders, not links leading elsewhere.
    if (Status inside = bounds.check_contents(folder_path); !inside) return Err(inside.error());
    if (Status inside = bounds.check_contents(new_path.native()); !inside) return Err(inside.error());
    // Nor a link that leads into the trash, whose entries would move.
    if (Status usable = check_contents_not_wizard_own(file_system, bounds, folder_path); !usable) {
      return Err(usable.error());
    }
    if (Status usable = check_contents_not_wizard_own(file_system, bounds, new_path.native()); !usable) {
      return Err(usable.error());
    }
    std::uint64_t moved = 0;
    // The target may be the folder itself under another name (a link to it,
    // or another letter case on a volume that ignores case): nothing to move,
    // and removing the "emptied" folder would remove the target.
    if (identity_of(file_system, folder) != identity_of(file_system, new_path)) {
      moved = merge_entries(file_system, folder, new_path);
      (void)file_system.remove_folder(folder);
    }
    log(seams, manifest, "wizard_merge",
        fmt::format("Merged {} into {} ({} files moved)", folder_path, new_name, moved));
    return fmt::format("Merged {} files into existing folder {}", moved, new_name);
  }

  const std::string new_path_text = text_of(new_path);
  Result<fs::FsStatus> renamed = make_recorded_change(
      file_system, manifest,
      UndoEntry{format_local_date_time(seams.clock.now()), "rename", std::string(folder_path), new_path_text, true, {}},
      [&] { return fs::rename_without_replacing(file_system, folder, new_path); });
  if (!renamed) return Err(unrecorded(name_of(folder_path), renamed.error()));
  if (!*renamed) return Err("Rename failed: {}", renamed->error().text);
  log(seams, manifest, "wizard_rename", fmt::format("Renamed {} \u2192 {}", folder_path, new_name));
  return new_path_text;
}

// The activity text of a trash action: the bytes stay on the drive, in its
// trash, until that folder is deleted; nothing was freed.
std::string trashed_text(const WizardActionResult& result, std::string_view kind, std::string_view drive_path) {
  return fmt::format("Trashed {} {} ({} moved to the drive's trash, {}) on {}", result.items_processed, kind,
                     format_size_short(result.bytes_freed), kTrashFolderName, drive_path);
}

}  // namespace

Result<std::string> rename_or_merge_folder(const WizardSeams& seams, std::string_view drive_path,
                                           std::string_view folder_path, std::string_view new_name) {
  const Result<ManifestLock> manifest = lock_undo_manifest(seams.file_system, drive_path);
  if (!manifest) return Err(manifest.error());
  return rename_or_merge_locked(seams, *manifest, folder_path, new_name);
}

Result<WizardActionResult> wizard_remove_junk(const WizardSeams& seams, std::string_view drive_path,
                                              const std::vector<std::string>& paths) {
  const Result<ManifestLock> manifest = lock_undo_manifest(seams.file_system, drive_path);
  if (!manifest) return Err(manifest.error());
  Result<WizardActionResult> result = trash_items(seams, *manifest, paths, TrashNaming::kOwnName);
  if (!result) return result;
  log(seams, *manifest, "wizard_remove_junk", trashed_text(*result, "items", drive_path));
  return result;
}

Result<WizardActionResult> wizard_delete_folders(const WizardSeams& seams, std::string_view drive_path,
                                                 const std::vector<std::string>& paths) {
  const Result<ManifestLock> manifest = lock_undo_manifest(seams.file_system, drive_path);
  if (!manifest) return Err(manifest.error());
  Result<WizardActionResult> result = trash_items(seams, *manifest, paths, TrashNaming::kTimeSuffix);
  if (!result) return result;
  log(seams, *manifest, "wizard_delete_folders", trashed_text(*result, "folders", drive_path));
  return result;
}

Result<WizardActionResult> wizard_move_loose_files(const WizardSeams& seams, std::string_view drive_path,
                                                   const std::vector<LooseFile>& files) {
  const Result<ManifestLock> manifest = lock_undo_manifest(seams.file_system, drive_path);
  if (!manifest) return Err(manifest.error());
  fs::FileSystem& file_system = seams.file_system;
  const DriveBounds bounds(file_system, drive_path);
  const std::string timestamp = format_local_date_time(seams.clock.now());
  const fs::LeftoverSweep sweep;
  const TracksToMove tracks = loose_tracks(files);
  std::vector<LooseOutcome> outcomes(files.size());
  std::vector<bool> handled(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (handled[i]) continue;
    const std::size_t alone[] = {i};
    const std::span<const std::size_t> track = tracks.of(i);
    const std::span<const std::size_t> members = track.empty() ? std::span<const std::size_t>(alone) : track;
    move_loose_track(file_system, bounds, *manifest, timestamp, files, members, outcomes);
    for (std::size_t member : members) {
      handled[member] = true;
      if (outcomes[member].moved) bounds.forget();  // a "loose file" may have been a link
    }
  }
  WizardActionResult result;
  result.action = "move_loose_files";
  for (std::size_t i = 0; i < files.size(); ++i) {
    LooseOutcome& outcome = outcomes[i];
    if (!outcome.moved) {
      if (!outcome.error.empty()) result.errors.push_back(std::move(outcome.error));
      continue;
    }
    ++result.items_processed;
    result.details.push_back(fmt::format("{} \u2192 {}", files[i].filename, files[i].suggested_folder));
    result.bytes_freed += outcome.bytes;
  }
  log(seams, *manifest, "wizard_move_files",
      fmt::format("Moved {} files into folders on {}", result.items_processed, drive_path));
  return result;
}

Result<WizardActionResult> wizard_merge_similar(const WizardSeams& seams, std::string_view drive_path,
                                                const std::vector<std::string>& folder_paths,
                                                std::string_view target_name) {
  const Result<ManifestLock> manifest = lock_undo_manifest(seams.file_system, drive_path);
  if (!manifest) return Err(manifest.error());
  const DriveBounds bounds(seams.file_system, drive_path);
  WizardActionResult result;
  result.action = "merge_similar";
  for (const std::string& folder : folder_paths) {
    Status usable = check_plain_name(target_name);
    if (usable) usable = check_item(bounds, folder);
    if (!usable) {
      result.errors.push_back(std::move(usable.error()));
      continue;
    }
    if (!exists(seams.file_system, path_of(folder))) continue;
    const std::string name = name_of(folder);
    if (name == target_name) continue;
    Result<std::string> done = rename_or_merge_locked(seams, *manifest, folder, target_name);
    if (!done) {
      result.errors.push_back(is_refusal(done.error()) ? std::move(done.error())
                                                       : fmt::format("{}: {}", name, done.error()));
      continue;
    }
    bounds.forget();
    ++result.items_processed;
    result.details.push_back(std::move(*done));
  }
  if (!folder_paths.empty()) {
    log(seams, *manifest, "wizard_merge_similar",
        fmt::format("Merged {} folders into '{}' on {}", result.items_processed, target_name, drive_path));
  }
  return result;
}

}  // namespace velmaris::organize
