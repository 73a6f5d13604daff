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
//
// The manifest travels with the drive to other mount paths and computers,
// and is outside input. Its paths stay absolute; each entry also keeps the
// drive path it was recorded under (`drive_path`, a key readers that do not
// know it ignore), and undo places the entry's paths by their place below
// that root on the drive as it is mounted now, then judges them by the
// drive's bounds (DriveBounds) and by what the entry's action can have done
// (see wizard_undo_last). It is read only when it is a regular file of at
// most kUndoManifestMaxBytes; one that cannot be read or parsed is never
// written over (see append_undo_entries).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/machine_lock.h"
#include "core/result.h"
#include "organize/drive_bounds.h"

namespace velmaris {

struct UndoEntry {
  std::string timestamp;      // local "YYYY-MM-DD HH:MM:SS" of the command call
  std::string action;         // "rename", "trash" or "move"
  std::string original_path;  // exactly as the command received it
  std::string new_path;       // where the item went (invalid UTF-8 replaced)
  bool undoable = true;       // false once undone
  // The drive path of the command that recorded it, the root its paths are
  // placed by; absent from entries recorded before it was kept.
  std::optional<std::string> drive_path;

  friend bool operator==(const UndoEntry&, const UndoEntry&) = default;
};
VELMARIS_RECORD(UndoEntry, timestamp, action, original_path, new_path, undoable, drive_path);

}  // namespace velmaris

namespace velmaris::organize {

inline constexpr std::string_view kTrashFolderName = ".kelv_trash";
inline constexpr std::string_view kUndoManifestName = ".kelv_undo_manifest.json";
inline constexpr std::size_t kUndoManifestCap = 500;
// A manifest larger than this is never loaded: 500 entries of the longest
// paths take about 8 MiB.
inline constexpr std::uint64_t kUndoManifestMaxBytes = 16 << 20;

// The drive's manifest as found.
struct UndoManifestRead {
  enum class State {
    kMissing,     // no file (nor a drive folder: a file there)
    kRead,        // `entries` holds it
    kUnreadable,  // there, but not a regular file, too large, unreadable or
                  // not a manifest: `reason` says which
  };
  State state = State::kMissing;
  std::string bytes;  // kRead: the file's bytes
  std::vector<UndoEntry> entries;
  std::string reason;
  // Whether the file is a regular file whose bytes can be kept aside by a
  // rename (too large, or not a manifest), rather than one that cannot be
  // opened or is not a file at all (a link, a folder), which is left alone.
  bool can_keep_aside = false;
};

// Reads the manifest of `drive_path` without following a link at its name
// and without loading more than kUndoManifestMaxBytes.
UndoManifestRead read_undo_manifest(fs::FileSystem& file_system, std::string_view drive_path);

// What undo answers for a manifest that is there but cannot be read: "The
// drive's undo record cannot be read: {manifest} ({reason})", the reason cut to
// a readable length (it may quote the manifest).
std::string unreadable_manifest_text(std::string_view drive_path, std::string_view reason);

// Ok unless `item`, once resolved, is the wizard's own on the drive of
// `bounds`: a folder named .kelv_trash (in any ASCII letter case, at any
// depth) or anything in it, or a file named like the undo manifest. Then
// "The wizard's own trash and undo record are not items: {item}" (invalid
// UTF-8 replaced). REQUIRES: `item` passed bounds.check().
Status check_not_wizard_own(const DriveBounds& bounds, std::string_view item);

// check_not_wizard_own for a folder whose entries are acted on (a merge),
// judged by what it leads to, resolved whole (its own link too): a link to
// the trash, or to a folder in it, is refused as the trash is, naming
// `folder`. REQUIRES: `folder` passed bounds.check_contents().
Status check_contents_not_wizard_own(fs::FileSystem& file_system, const DriveBounds& bounds, std::string_view folder);

// Ok unless `drive_path` is, or leads to, a `.kelv_trash` folder (in any
// ASCII letter case) or anything in one: "The wizard's own trash is not a
// drive: {drive_path}" (invalid UTF-8 replaced). Judged on where the path
// leads, through every link and ".." (a part that does not exist yet as
// written), or on its text when that cannot be told. The survey, every
// action and the undo ask this first, before they look at, lock or make
// anything: what the trash holds is brought back only from the drive it
// lies in.
Status check_drive_not_trash(fs::FileSystem& file_system, std::string_view drive_path);

// Whether `error` is check_not_wizard_own's text, which callers pass on as
// it stands.
bool is_wizard_own_error(std::string_view error);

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

  // The name under which a manifest that could not be read was kept aside
  // by a change recorded and made through this object, for the action to
  // say so; "" when none was (one kept aside for a change that was not made
  // goes back under its own name).
  const std::string& kept_aside() const { return kept_aside_; }

 private:
  friend Result<ManifestLock> lock_undo_manifest(fs::FileSystem& file_system, std::string_view drive_path);
  ManifestLock(std::string drive_path, Result<MachineLock> lock);

  friend Result<std::vector<bool>> make_recorded_changes(fs::FileSystem&, const ManifestLock&,
                                                         const std::vector<UndoEntry>&,
                                                         const std::function<std::vector<bool>()>&);

  std::string drive_path_;
  Result<MachineLock> lock_;
  mutable std::string kept_aside_;
};

// Locks the manifest of `drive_path`: the lock of the drive folder itself,
// which every spelling of the drive path and every process shares (the
// manifest is replaced by rename, so a lock on the file would not outlast
// the first write). Fails first, touching nothing, with
// check_drive_not_trash's text for a drive path in the wizard's own trash.
// Waits at most machine_lock_wait(), then fails with
// drive_busy_text(drive_path), having changed nothing. Fails in no other
// way: a drive folder that cannot be opened gives an object whose held()
// says why.
[[nodiscard]] Result<ManifestLock> lock_undo_manifest(fs::FileSystem& file_system, std::string_view drive_path);

// The manifest's entries, the first kUndoManifestCap of them: those after are
// read all the same, and dropped, as recording drops them (so an undo writes
// back at most that many). Each entry is read on its own, as the parser
// reaches its end, so that no document of more than one entry is ever held.
// Fails with the reader's text on anything that is not such an array, and
// with "an undo entry holds more than 1024 values" for an entry of more
// values than any of this system's or a later version's.
Result<std::vector<UndoEntry>> parse_undo_manifest(std::string_view bytes);

// The manifest's bytes for `entries`.
std::string serialize_undo_entries(const std::vector<UndoEntry>& entries);

// Puts `entry` at the front of the manifest in `drive_path`, keeping at most
// kUndoManifestCap entries, under lock_undo_manifest; an entry without a
// `drive_path` gets the one given here. A missing manifest counts as empty.
// A regular file there that is too large or not a manifest is first kept
// aside, renamed to "{manifest}.unreadable" (then "-2", "-3", ...: never
// over anything), and a new list started. Fails with drive_busy_text when
// the drive's lock is not free in time; with unreadable_manifest_text when
// the manifest cannot be opened or is not a regular file (it is left alone),
// or cannot be kept aside; and with the OS text (the manifest's folder is
// never created, so a drive path that is gone fails too) when the entry is
// not written: a failed write (a full drive) leaves the old manifest whole,
// one kept aside back under its own name.
Status append_undo_entries(fs::FileSystem& file_system, std::string_view drive_path, const UndoEntry& entry);

// Makes the change that `entry` describes, recorded in the manifest of
// `lock`'s drive: an action says it changed an item only when the undo can
// bring it back.
//
// Under `lock` (so no undo runs in between), first records
// `entry` as append_undo_entries does (its `drive_path`, when absent, is the
// lock's), then calls `change`:
//   - the entry cannot be recorded: `change` is never called, nothing has
//     changed, and the reason is the error (the OS text, also held()'s);
//   - the entry is recorded: the change's own result. When the change
//     fails, the manifest is put back as it was (its old bytes, the one
//     kept aside back under its own name, or no file when there was none),
//     as far as that write succeeds.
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
// is created first). Only that entry is marked undone: another one of the
// same second and path is an item of its own, for the next undo. The item
// moves first and the manifest is rewritten after; when that write fails (a
// full drive), the item is moved back (and the folders made for it removed)
// and the entry stays undoable, so the undo is there to make once space is
// freed. The reply is "Undone: {action} → {original}", with the path the
// item now has again. When nothing is at the item's new path, nothing moves,
// the entry is marked all the same (so the next undo goes on with older
// ones), and the reply says so instead: "Nothing to restore: {original} is
// already in place" when something stands at the original path (a change
// recorded and then never made), else "Nothing to restore: {new} is no
// longer there".
//
// Every path an answer names is cut to a readable length: one over 200
// bytes keeps its start and its end, with "…" between.
//
// Where the entry lies: its paths are placed by the root it was recorded
// under, its own `drive_path`, else for "trash" the folder that holds the
// `.kelv_trash` of its new path, else the longest root of the manifest
// (those two kinds, of any entry, and `drive_path` itself) below which one of
// its paths lies. A path below that root is placed at the same place below
// `drive_path`, so entries recorded at another mount path, on another
// computer, are undone here. A path not below it is taken as written (another
// spelling of this drive, through a link). Each placed path must then pass
// DriveBounds::check_any_spelling of `drive_path`, and the move goes by the
// paths as judged (DriveBounds::resolve_any_spelling), never again through a
// link of the entry's spelling outside the drive. The entry must also fit
// its action: each of its paths (and its `drive_path`, when it has one)
// absolute, without a NUL byte and at most 4,096 bytes long (looked at
// before anything else, so an entry of any size is set aside at once, and
// gives no root to the others); a "trash" entry brings an item from directly
// inside the drive's `.kelv_trash` back to a path that is not the wizard's
// own (check_not_wizard_own); a "move" or "rename" entry has neither path the
// wizard's own; and no entry brings an item back under the name of a
// temporary file (fs::is_temporary_name), or into a folder of such a name,
// which the next move into the folder above would sweep away as a leftover.
// An entry whose paths fail any of these tests is set aside: it is marked
// not undoable (and only it), the manifest rewritten, and the
// call fails naming it, with check's text ("Outside the drive: {path}", ...)
// or "Set aside an undo entry that does not fit its action: {action} {new}
// → {original}", so the next call goes on with the entries recorded before
// it.
//
// Fails, moving nothing and leaving the entry undoable, with:
// check_drive_not_trash's text; drive_busy_text (the drive's lock not free in
// time); "No undo history" (no manifest, or a drive folder that cannot be
// opened); unreadable_manifest_text (a manifest that is not a regular file,
// is too large, cannot be read or is not a manifest); "Nothing to undo" (none
// undoable); "Unknown action type"; "This undo entry cannot be placed on
// the drive: it was recorded at {original_path}; undo it with the drive
// mounted there" (no root fits and its paths do not lead into the drive:
// the drive may be back at that path later); "Restore failed: {path}: {OS
// text}" ("trash"), "Undo move failed: {path}: {OS text}" ("move"), "Undo
// rename failed: {path}: {OS text}" ("rename"), naming the path that failed
// (the new path that cannot be looked at, which may still hold the item;
// the former parent folder that cannot be made; the original path the
// rename fails on), or with "{original} already exists; move it away and
// undo again" after the prefix when something is at the original path (the
// same undo then succeeds once its way is clear); or "Nothing was restored:
// the drive's undo record could not be written: {manifest}: {OS text}" (a
// full drive; also when an entry set aside or found with nothing to restore
// cannot be marked). A write that failed only once the new record was in
// place (the sync of its folder) is read back: the entry is marked, and the
// undo answers "Undone" as usual. Should the item not go back after a failed
// write, or the record not be read back, it fails with "Restored {original},
// but the drive's undo record could not be written: {manifest}: {OS text}"
// (the entry perhaps still undoable: the next undo then finds the item
// already in place).
Result<std::string> wizard_undo_last(fs::FileSystem& file_system, std::string_view drive_path);

}  // namespace velmaris::organize
