#include "organize/wizard/undo_manifest.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/fs/rename_without_replacing.h"
#include "core/json/codec.h"
#include "core/store_file.h"
#include "organize/drive_bounds.h"

namespace velmaris::organize {
namespace {

// The manifest's own rule: a key given twice makes it unreadable.
constexpr json::DuplicateKeys kRepeatedKeys = json::DuplicateKeys::kFail;

fs::path manifest_path(std::string_view drive_path) { return fs::path(std::string(drive_path)) / kUndoManifestName; }

// The two paths of an entry, as undo acts on them.
struct UndoPaths {
  fs::path original;
  fs::path moved;
};

// Both paths of `entry` as DriveBounds::resolve_any_spelling gives them, when
// undo may act on both; else the reason, naming the path that lies outside.
// The entry may have been recorded through another spelling of the drive
// than this call's: it is judged, and acted on, by where its paths lead.
Result<UndoPaths> inside_drive(const UndoEntry& entry, const DriveBounds& bounds) {
  Result<fs::path> original = bounds.resolve_any_spelling(entry.original_path);
  if (!original) return Err(std::move(original.error()));
  Result<fs::path> moved = bounds.resolve_any_spelling(entry.new_path);
  if (!moved) return Err(std::move(moved.error()));
  return UndoPaths{std::move(*original), std::move(*moved)};
}

// The prefix of an action's undo error; nullptr for an unknown action.
const char* undo_error_prefix(std::string_view action) {
  if (action == "trash") return "Restore failed";
  if (action == "move") return "Undo move failed";
  if (action == "rename") return "Undo rename failed";
  return nullptr;
}

// The manifest as it stood: its bytes (none when there was no file) and its
// entries (none when it could not be parsed).
struct ManifestBefore {
  std::optional<std::string> bytes;
  std::vector<UndoEntry> entries;
};

// `entries` put at the front of `before`'s entries as if recorded one by
// one (the last first), at most kUndoManifestCap kept.
std::string with_entries(const ManifestBefore& before, const std::vector<UndoEntry>& entries) {
  std::vector<UndoEntry> all(entries.rbegin(), entries.rend());
  all.insert(all.end(), before.entries.begin(), before.entries.end());
  if (all.size() > kUndoManifestCap) all.resize(kUndoManifestCap);
  return serialize_undo_entries(all);
}

// Puts `entries` at the front of `manifest` as with_entries does; the
// manifest as it stood, or the OS text of the read or the write.
// REQUIRES: the caller holds lock_undo_manifest of the manifest's drive.
Result<ManifestBefore> record_locked(fs::FileSystem& file_system, const fs::path& manifest,
                                     const std::vector<UndoEntry>& entries) {
  Result<std::optional<std::string>> bytes = read_store_file(file_system, manifest);
  if (!bytes) return Err(std::move(bytes.error()));  // there, but unreadable: never replaced
  ManifestBefore before{std::move(*bytes), {}};
  if (before.bytes.has_value()) {
    if (Result<std::vector<UndoEntry>> parsed = parse_undo_manifest(*before.bytes)) before.entries = std::move(*parsed);
  }
  // The manifest's folder is the drive path; a missing one is never created.
  if (Status written = replace_file_atomic(file_system, manifest, with_entries(before, entries)); !written) {
    return Err(std::move(written.error()));
  }
  return before;
}

}  // namespace

std::string drive_busy_text(std::string_view drive_path) {
  return fmt::format("The drive is busy with another action: {}; try again", drive_path);
}

ManifestLock::ManifestLock(std::string drive_path, Result<MachineLock> lock)
    : drive_path_(std::move(drive_path)), lock_(std::move(lock)) {}

Status ManifestLock::held() const {
  if (!lock_) return Err(lock_.error());
  return Ok();
}

Result<ManifestLock> lock_undo_manifest(std::string_view drive_path) {
  auto lock = lock_machine_wide(fs::path(std::string(drive_path)));
  if (lock) return ManifestLock(std::string(drive_path), std::move(*lock));
  if (lock.error().busy) return Err(drive_busy_text(drive_path));
  return ManifestLock(std::string(drive_path), Err(std::move(lock.error().text)));
}

Result<std::vector<UndoEntry>> parse_undo_manifest(std::string_view bytes) {
  return json::read_text<std::vector<UndoEntry>>(bytes, kRepeatedKeys);
}

std::string serialize_undo_entries(const std::vector<UndoEntry>& entries) { return json::write_pretty(entries); }

Status append_undo_entries(fs::FileSystem& file_system, std::string_view drive_path, const UndoEntry& entry) {
  Result<ManifestLock> lock = lock_undo_manifest(drive_path);
  if (!lock) return Err(std::move(lock.error()));
  if (Status held = lock->held(); !held) return held;
  Result<ManifestBefore> before = record_locked(file_system, manifest_path(drive_path), {entry});
  if (!before) return Err(std::move(before.error()));
  return Ok();
}

Result<fs::FsStatus> make_recorded_change(fs::FileSystem& file_system, const ManifestLock& lock, const UndoEntry& entry,
                                          const std::function<fs::FsStatus()>& change) {
  fs::FsStatus changed = fs::fs_ok();
  Result<std::vector<bool>> made = make_recorded_changes(file_system, lock, {entry}, [&] {
    changed = change();
    return std::vector<bool>{changed.has_value()};
  });
  if (!made) return Err(std::move(made.error()));
  return changed;
}

Result<std::vector<bool>> make_recorded_changes(fs::FileSystem& file_system, const ManifestLock& lock,
                                                const std::vector<UndoEntry>& entries,
                                                const std::function<std::vector<bool>()>& change) {
  if (Status held = lock.held(); !held) return Err(std::move(held.error()));
  const fs::path manifest = manifest_path(lock.drive_path());
  Result<ManifestBefore> before = record_locked(file_system, manifest, entries);
  if (!before) return Err(std::move(before.error()));
  std::vector<bool> made = change();
  made.resize(entries.size());
  std::vector<UndoEntry> kept;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (made[i]) kept.push_back(entries[i]);
  }
  // An entry left behind for a change not made would answer the next undo
  // for an item that never moved (or moved back), and would move whatever
  // later comes to stand at its new path.
  if (kept.size() == entries.size()) return made;
  if (!kept.empty()) {
    (void)replace_file_atomic(file_system, manifest, with_entries(*before, kept));
  } else if (before->bytes.has_value()) {
    (void)replace_file_atomic(file_system, manifest, *before->bytes);
  } else {
    (void)file_system.unlink(manifest);
  }
  return made;
}

Result<std::string> wizard_undo_last(fs::FileSystem& file_system, std::string_view drive_path) {
  Result<ManifestLock> lock = lock_undo_manifest(drive_path);
  if (!lock) return Err(std::move(lock.error()));
  // A drive folder that cannot be opened holds no manifest that can be read.
  if (!lock->held()) return Err("No undo history");
  const fs::path manifest = manifest_path(drive_path);
  Result<std::optional<std::string>> bytes = read_store_file(file_system, manifest);
  if (!bytes || !bytes->has_value()) return Err("No undo history");
  std::vector<UndoEntry> entries;
  if (Result<std::vector<UndoEntry>> parsed = parse_undo_manifest(**bytes)) entries = std::move(*parsed);

  const auto newest = std::ranges::find_if(entries, &UndoEntry::undoable);
  if (newest == entries.end()) return Err("Nothing to undo");
  const UndoEntry entry = *newest;
  const char* prefix = undo_error_prefix(entry.action);
  if (prefix == nullptr) return Err("Unknown action type");
  // An entry that leads out of the drive can never be undone: it is set
  // aside, so that the entries recorded before it stay reachable.
  const Result<UndoPaths> paths = inside_drive(entry, DriveBounds(file_system, drive_path));
  if (!paths) {
    newest->undoable = false;
    (void)replace_file_atomic(file_system, manifest, serialize_undo_entries(entries));
    return Err(paths.error());
  }

  const fs::path& original = paths->original;
  const fs::path& moved = paths->moved;
  // lstat: a trashed link is there even when it leads nowhere. A folder
  // renamed to its own name is back where it was already.
  if (moved != original && file_system.lstat(moved)) {
    if (entry.action == "trash") (void)file_system.create_folders(original.parent_path());
    if (auto back = fs::rename_without_replacing(file_system, moved, original); !back) {
      // Something came to stand where the item was (a file the system made
      // again, a folder of the same name): the user has to move it away.
      if (back.error_code() == EEXIST) {
        return Err("{}: {} already exists; move it away and undo again", prefix, entry.original_path);
      }
      return Err("{}: {}", prefix, back.error().text);
    }
  }

  for (UndoEntry& other : entries) {
    if (other.timestamp == entry.timestamp && other.original_path == entry.original_path) other.undoable = false;
  }
  (void)replace_file_atomic(file_system, manifest, serialize_undo_entries(entries));
  return fmt::format("Undone: {} \u2192 {}", entry.action, entry.original_path);
}

}  // namespace velmaris::organize
