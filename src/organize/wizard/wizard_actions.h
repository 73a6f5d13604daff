#pragma once

// The cleanup wizard's five file actions: junk and unwanted folders into the
// drive-side trash, loose files into their suggested folders, folders renamed
// or merged under one name. Each works item by item and never fails as a
// whole because of one item; each change is recorded in the drive's undo
// manifest (a merge into an existing folder aside) and what the call did in
// the activity log (whose failures are ignored).
//
// Nothing is ever replaced: every move is rename_without_replacing, and only
// the loose-file move copies (across devices, through the copy half of
// move_file). A trash name already taken gets the first free name with "_2",
// "_3", ... appended, and the undo entry records the real new path. A name
// too long to take its suffixes is cut (never inside a UTF-8 sequence) so
// that the trash name stays within NAME_MAX bytes: any item can be trashed,
// and the undo brings back its own name from the entry. The trash folder and
// the suggested folders are created only inside a drive path that exists,
// never its missing parents.
//
// An item is reported done only when the undo can bring it back: each
// change is made through make_recorded_change (undo_manifest.h), its entry
// written first. When the entry cannot be written (a full drive, a manifest
// that cannot be read), the item is left as it was and fails with "Could not
// record the undo for {name}: {reason}" (the loose file's `filename`, else
// the item's name; the reason the OS text); the others go on.
//
// Nothing is made for nothing: the trash folder is made only when an item is
// about to go into it (and removed again, still empty, when that move
// fails), and a suggested folder made for loose files none of which then
// moved is removed again while it is empty.
//
// The trash is never a drive: a drive path that is, or leads to, a
// `.kelv_trash` folder or anything in one fails every action as a whole with
// "The wizard's own trash is not a drive: {drive_path}"
// (check_drive_not_trash), before anything is looked at, locked, made or
// logged.
//
// One lock per call: each action takes the drive's manifest lock
// (lock_undo_manifest) before it looks at or changes anything, and holds it
// to its end, every item recorded under it (a cross-device loose-file copy
// and a merge included). So a call waits for a busy drive once, at most
// machine_lock_wait(), however many items it has; a drive whose lock another
// action (of this process or another) holds that long fails the whole call
// with "The drive is busy with another action: {drive_path}; try again"
// (drive_busy_text), nothing looked at, changed or logged. Another action on
// the same drive meanwhile waits for this call, and may fail so in turn.
//
// Every item is checked before anything acts on it: each path given must
// pass DriveBounds::check of the drive path (resolved through its links, it
// lies strictly below the drive, never the drive itself), and each name
// given for a new file or folder must be one path component. An item that
// fails gets its own error line with DriveBounds' text ("Outside the drive:
// {path}", "Not a plain name: {path or name}", "Path too long: {path}"), and
// the others go on. The wizard's own files are never an item, a destination
// or a rename or merge target: a path that passes through a `.kelv_trash`
// (any ASCII letter case, any depth) or names an undo manifest, and a merge
// folder or target that is a link leading into the trash, fails with
// check_not_wizard_own's text ("The wizard's own trash and undo record are
// not items: {path}").
//
// A manifest that could not be read and was kept aside by the call's first
// recorded change (append_undo_entries) is named at the end of the call's
// activity text: "; the drive's undo record could not be read and was kept
// as {name}".
//
// "Exists" means that the path's metadata can be read (links followed). An
// item's name is its last path component as text (invalid UTF-8 replaced),
// or "" when it has none.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/result.h"
#include "organize/wizard/wizard_records.h"

namespace velmaris::organize {

// The file system, the clock (local time of the undo entries and of the
// trash names) and the activity log the actions write to.
struct WizardSeams {
  fs::FileSystem& file_system;
  const Clock& clock;
  std::filesystem::path activity_log;
};

// A byte count in units of 1024 with one decimal: "{n} B" below 1024, then
// "KB", "MB", and "GB" from 1024³ on; the unit changes only when the
// quotient reaches 1024 (1,048,575 bytes is "1024.0 KB").
std::string format_size_short(std::uint64_t bytes);

// Renames the folder `folder_path` to `new_name` within its parent, or, when
// something of that name exists there already (another path), merges into
// it: each entry whose name the target lacks is moved in, the others stay,
// and the folder is removed if that left it empty. A target that is the
// folder itself under another name (a link, or a case-insensitive volume)
// moves and removes nothing.
//
// Replies with the new path after a rename (undo entry "rename", activity
// "wizard_rename" "Renamed {folder_path} → {new_name}"), or "Merged {n} files
// into existing folder {new_name}" after a merge (no undo entry; activity
// "wizard_merge" "Merged {folder_path} into {new_name} ({n} files moved)"),
// where n counts the files moved in: a moved file (or link to one) is one,
// a moved sub-folder brings its files at any depth (dir_file_count).
//
// Fails, before anything is touched or recorded, with check_drive_not_trash's
// text, drive_busy_text,
// DriveBounds' text for `folder_path` (the drive folder itself included),
// check_not_wizard_own's text for the folder or its new path,
// "Not a plain name: {new_name}", "Folder not found", or, for a new name
// byte for byte equal to the folder's last component, "Nothing to rename:
// {name} already has that name" (no undo entry, no activity entry), or,
// when the new name is taken by anything but a folder (a file, a link to
// one, a link that leads nowhere), "Rename failed: {new path} already exists
// and is not a folder", and when it is taken by a folder but `folder_path` is
// no folder (a file would merge nothing), "Rename failed: {new path} already
// exists and {folder_path} is not a folder" (nothing merged, recorded or
// logged); a merge whose folder or target leads
// out of the drive (a link) fails with "Outside the drive: {that path}", and
// one whose folder or target leads into the trash (a link) with
// check_not_wizard_own's text for that path. A rename fails with "Could not record the undo for {name}: {reason}"
// (nothing renamed) or "Rename failed: {OS text}".
Result<std::string> rename_or_merge_folder(const WizardSeams& seams, std::string_view drive_path,
                                           std::string_view folder_path, std::string_view new_name);

// Moves each existing path into `.kelv_trash` in `drive_path` under its own
// name (missing paths are skipped silently). Details "Trashed: {name}";
// bytes_freed adds each item's size (dir_size of a folder, else the file's
// size): bytes moved into the trash, still on the drive (the field keeps the
// name callers know). Activity "wizard_remove_junk" "Trashed {n} items
// ({size} moved to the drive's trash, .kelv_trash) on {drive_path}", also for
// an empty list.
//
// The trash is made when missing, right before the first item goes in; a
// `.kelv_trash` that is a link or anything but a folder is never followed:
// the call fails with "The drive's trash is not a folder: {path}" before
// touching any item. Fails with check_drive_not_trash's text and
// drive_busy_text as every action does.
Result<WizardActionResult> wizard_remove_junk(const WizardSeams& seams, std::string_view drive_path,
                                              const std::vector<std::string>& paths);

// As wizard_remove_junk, under the name, "_" and the local time of the move
// as "HHMMSS"; sizes by dir_size (0 for what is not a folder). Details
// "Trashed: {name} ({size})"; activity "wizard_delete_folders" "Trashed {n}
// folders ({size} moved to the drive's trash, .kelv_trash) on {drive_path}".
// Fails as wizard_remove_junk.
Result<WizardActionResult> wizard_delete_folders(const WizardSeams& seams, std::string_view drive_path,
                                                 const std::vector<std::string>& paths);

// Moves each file to `drive_path`/`suggested_folder`/`filename`, creating
// the folder (error "Cannot create {folder}: {OS text}"; a folder made for
// files none of which then moved is removed again); a destination that
// exists already skips the file silently. Within a device by rename (moved
// size: the record's size_bytes); across devices by copy, fsync, size check
// and removal of the source (moved size: the bytes copied; a source that
// cannot be removed fails the file and its copy is removed again). Other
// failures give "{filename}: {OS text}". `filename` and `suggested_folder`
// must be plain names, `path` and the destination must lie below the drive
// (a suggested folder that is a link leading out of it is refused). Details
// "{filename} → {folder}";
// activity "wizard_move_files" "Moved {n} files into folders on {drive_path}".
//
// The files that carry the halves of one MP3+G pair (karaoke_pairs.h, on
// their paths) to one suggested folder move together, at the place of the
// first, or all stay: every half is checked, the folder made, every
// destination and source looked at before the first move, and their undo
// entries recorded in one write (make_recorded_changes). A half that cannot
// move keeps the others in place: it fails with its own line (a taken
// destination skips it silently), the others with the track's first line,
// "Destination exists: {destination}" for a taken one (entries that cannot be
// recorded fail each half with its own "Could not record..." line). A move
// that fails puts the halves moved before it back and takes their entries out
// again (a half that cannot go back counts as moved, its entry kept). Each
// moved half is an item of its own: one undo brings back one half.
// Fails as a whole only with check_drive_not_trash's text and drive_busy_text.
Result<WizardActionResult> wizard_move_loose_files(const WizardSeams& seams, std::string_view drive_path,
                                                   const std::vector<LooseFile>& files);

// rename_or_merge_folder of each existing path not already named
// `target_name`, within its own parent. Each path is first checked (errors
// "Not a plain name: {target_name}" and DriveBounds' texts); then errors
// "{name}: {error}" (DriveBounds' texts as they stand; the folder's name
// leads "Could not record the undo for {name}: ...", so that each line
// begins with the name of the folder it is about); details the replies.
// Activity "wizard_merge_similar"
// "Merged {n} folders into '{target}' on {drive_path}" unless
// `folder_paths` is empty. bytes_freed is 0. Fails as a whole only with
// check_drive_not_trash's text and drive_busy_text (the folders share the
// call's one lock).
Result<WizardActionResult> wizard_merge_similar(const WizardSeams& seams, std::string_view drive_path,
                                                const std::vector<std::string>& folder_paths,
                                                std::string_view target_name);

}  // namespace velmaris::organize
