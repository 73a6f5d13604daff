#pragma once

// The cleanup wizard's drive-side trash and undo manifest. Both live directly
// in the drive path the wizard's commands receive, so they travel with the
// drive:
//
//   .kelv_trash                 what the wizard removed, moved there by
//                               rename; its only index is the manifest.
//   .kelv_undo_manifest.json    one JSON array of UndoEntry objects, newest
//                               first, at most kUndoManifestCap entries,
//                               pretty-printed with a two-space indent (each
//                               key and its value on a line of their own, a
//                               colon and a blank between them), no newline
//                               after the closing bracket. Every entry needs
//                               all five keys; a key given twice makes the
//                               whole manifest unreadable; undeclared keys
//                               are ignored.
//
// Every read, change and rewrite of the manifest (recording, a change made
// after its record, an undo) holds the drive folder's machine-wide lock
// (machine_lock.h, through lock_undo_manifest): the same for every spelling
// of the drive path (links, "..") and for every process, so concurrent
// wizard commands, in one process or several, keep each other's entries.
// An action takes it once and holds it to its end, however many items it
// records; one that cannot have it within machine_lock_wait() answers
// drive_busy_text and changes nothing. The manifest is replaced atomically.
// It travels on the drive and is outside input: undo acts on an entry only
// when both its paths lie below the drive (DriveBounds; see
// wizard_undo_last).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/machine_lock.h"
#include "core/result.h"

namespace velmaris {

struct UndoEntry {
  std::string timestamp;      // local "YYYY-MM-DD HH:MM:SS" of the command call
  std::string action;         // "rename", "trash" or "move"
  std::string original_path;  // exactly as the command received it
  std::string new_path;       // where the item went (invalid UTF-8 replaced)
  bool undoable = true;       // false once undone

  friend bool operator==(const UndoEntry&, const UndoEntry&) = default;
};
VELMARIS_RECORD(UndoEntry, timestamp, action, original_path, new_path, undoable);

}  // namespace velmaris

namespace velmaris::organize {

inline constexpr std::string_view kTrashFolderName = ".kelv_trash";
inline constexpr std::string_view kUndoManifestName = ".kelv_undo_manifest.json";
inline constexpr std::size_t kUndoManifestCap = 500;

// What an action on the drive answers when another thread or process held
// the drive's lock for all of machine_lock_wait(): "The drive is busy with
// another action: {drive_path}; try again", the drive path as given.
std::string drive_busy_text(std::string_view drive_path);

// The undo manifest of one drive, locked for the length of one action: the
// changes recorded through it are recorded under that one lock, so that an
// action waits for the drive at most once. Move-only; the lock goes with
// the object.
class ManifestLock {
 public:
  ManifestLock(ManifestLock&&) noexcept = default;
  ManifestLock& operator=(ManifestLock&&) = delete;
  ManifestLock(const ManifestLock&) = delete;
  ManifestLock& operator=(const ManifestLock&) = delete;
  ~ManifestLock() = default;

  // The drive path as given to lock_undo_manifest.
  const std::string& drive_path() const { return drive_path_; }

  // Ok when the lock is held; else the OS text of the drive folder that
  // could not be opened (a drive that is gone), which every change recorded
  // through this object then fails with.
  Status held() const;

 private:
  friend Result<ManifestLock> lock_undo_manifest(std::string_view drive_path);
  ManifestLock(std::string drive_path, Result<MachineLock> lock);

  std::string drive_path_;
  Result<MachineLock> lock_;
};

// Locks the manifest of `drive_path`: the lock of the drive folder itself,
// which every spelling of the drive path and every process shares (the
// manifest is replaced by rename, so a lock on the file would not outlast
// the first write). Waits at most machine_lock_wait(), then fails with
// drive_busy_text(drive_path), having changed nothing. Fails in no other
// way: a drive folder that cannot be opened gives an object whose held()
// says why.
[[nodiscard]] Result<ManifestLock> lock_undo_manifest(std::string_view drive_path);

// The manifest's entries. Fails with the reader's text on anything that is
// not such an array.
Result<std::vector<UndoEntry>> parse_undo_manifest(std::string_view bytes);

// The manifest's bytes for `entries`.
std::string serialize_undo_entries(const std::vector<UndoEntry>& entries);

// Puts `entry` at the front of the manifest in `drive_path`, keeping at most
// kUndoManifestCap entries, under lock_undo_manifest. A missing or malformed
// manifest counts as empty. Fails with drive_busy_text when the drive's lock
// is not free in time, and with the OS text (the manifest's folder is never
// created, so a drive path that is gone fails too) when the entry is not
// recorded: a manifest that exists but cannot be read is left alone, and a
// failed write (a full drive) leaves the old manifest whole.
Status append_undo_entries(fs::FileSystem& file_system, std::string_view drive_path, const UndoEntry& entry);

// Makes the change that `entry` describes, recorded in the manifest of
// `lock`'s drive: an action says it changed an item only when the undo can
// bring it back.
//
// Under `lock` (so no undo runs in between), first records
// `entry` as append_undo_entries does, then calls `change`:
//   - the entry cannot be recorded: `change` is never called, nothing has
//     changed, and the reason is the error (the OS text, also held()'s);
//   - the entry is recorded: the change's own result. When the change
//     fails, the manifest is put back as it was (its old bytes, or no file
//     when there was none), as far as that write succeeds.
//
// Why the record comes first: whatever stops the call between the two steps
// (a kill, a crash, the put-back failing) leaves an entry whose item never
// moved. Its undo finds nothing at `new_path`, moves nothing and marks it
// undone, and the item is where the user had it. The other order would leave
// an item in the trash (or under its new name) that no entry brings back.
// (A loose file moved across devices, killed once its copy was placed, stands
// in both places; its undo then fails on the clash, as an undo across
// devices fails in any case: it only renames.)
//
// REQUIRES: `change` does not lock the manifest of the drive again (it
// would wait for the lock its caller holds, and fail busy).
Result<fs::FsStatus> make_recorded_change(fs::FileSystem& file_system, const ManifestLock& lock, const UndoEntry& entry,
                                          const std::function<fs::FsStatus()>& change);

// make_recorded_change for changes that stand or fall together (the halves
// of a karaoke track): all of `entries` are recorded first, in one write, as
// if recorded one by one (the last first in the manifest), then `change` is
// called once and answers, per entry in order, whether its change was made
// (a missing answer counts as not made). Fails, calling nothing, as
// make_recorded_change does. When some changes were not made, the manifest
// is written again as it was with only the entries of the changes made added
// (as it was, or no file, when none was made), as far as that write succeeds:
// no entry is left for an item that never moved or that was moved back, whose
// undo would move whatever came to stand at its new path since.
//
// REQUIRES: `change` does not lock the manifest of the drive again (it
// would wait for the lock its caller holds, and fail busy).
Result<std::vector<bool>> make_recorded_changes(fs::FileSystem& file_system, const ManifestLock& lock,
                                                const std::vector<UndoEntry>& entries,
                                                const std::function<std::vector<bool>()>& change);

// Reverts the newest entry of the manifest in `drive_path` whose `undoable`
// is true, moving its item from `new_path` back to `original_path` by a
// rename that never replaces anything (for "trash", the former parent folder
// is created first). An item no longer at `new_path` is not moved. On success
// every entry with the reverted entry's timestamp and original path is
// marked undone, the manifest rewritten, and the reply is
// "Undone: {action} → {original_path}".
//
// An entry is acted on only when both its paths pass
// DriveBounds::check_any_spelling of `drive_path`: an entry recorded through
// another spelling of the drive (a link to it, the path a link leads to, a
// trailing "/" or "..") is undone like any other. The move goes by the paths
// as judged (DriveBounds::resolve_any_spelling), never again through a link
// of the entry's spelling outside the drive. Any other entry is set
// aside: it is marked not undoable (and only it), the manifest rewritten, and
// the call fails with check's text ("Outside the drive: {path}", ...) naming
// the path it refused, so the next call goes on with the entries recorded
// before it.
//
// Fails with: drive_busy_text (the drive's lock not free in time), "No undo
// history" (no manifest, one that cannot be read, or a drive folder that
// cannot be opened),
// "Nothing to undo" (none undoable, or a malformed manifest), "Unknown action
// type", or "Restore failed: {}" ("trash"), "Undo move failed: {}" ("move"),
// "Undo rename failed: {}" ("rename"): with "{original_path} already exists;
// move it away and undo again" when something is at `original_path`, else
// the OS text. On any of these failures nothing is written and the entry
// stays undoable, so the same undo succeeds once its way is clear.
Result<std::string> wizard_undo_last(fs::FileSystem& file_system, std::string_view drive_path);

}  // namespace velmaris::organize
