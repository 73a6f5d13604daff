#include "organize/wizard/undo_manifest.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <optional>
#include <utility>

#include "core/fs/made_folders.h"
#include "core/fs/path_containment.h"
#include "core/fs/rename_without_replacing.h"
#include "core/fs/temporary_name.h"
#include "core/json/codec.h"
#include "core/json/read_error.h"
#include "core/json/value_builder.h"
#include "core/store_file.h"
#include "core/text/ascii_case.h"
#include "core/text/file_names.h"
#include "core/text/utf8_lossy.h"

namespace velmaris::organize {
namespace {

using std::filesystem::path;

// The manifest's own rule: a key given twice makes it unreadable.
constexpr json::DuplicateKeys kRepeatedKeys = json::DuplicateKeys::kFail;

constexpr std::string_view kWizardOwn = "The wizard's own trash and undo record are not items: ";
// The most values (its own, its members' and theirs) one entry of the manifest
// may hold: an entry has six, and keys another version adds may bring more,
// but a document of millions would cost hundreds of MB.
constexpr std::size_t kMaxEntryValues = 1024;
// A manifest that cannot be read is kept beside itself under this name (and
// "-2", "-3", ... after it).
constexpr std::string_view kKeptAsideSuffix = ".unreadable";
constexpr int kMaxKeptAside = 1000;
// The longest path an undo entry may hold: what the system takes (PATH_MAX).
// A longer one names nothing, and is never split or resolved.
constexpr std::size_t kMaxEntryPathBytes = 4096;
// The longest path an answer names whole; a longer one keeps its start and
// its end.
constexpr std::size_t kReadablePathBytes = 200;

path manifest_path(std::string_view drive_path) { return path(std::string(drive_path)) / kUndoManifestName; }

std::string text_of(const path& file) { return text::utf8_lossy(file.native()); }

bool is_trash_name(std::string_view name) { return text::equals_ignoring_ascii_case(name, kTrashFolderName); }

// `text` as an answer names it: whole when short, else its start, "…" and
// its end, never cut inside a UTF-8 sequence; invalid UTF-8 replaced.
std::string readable(std::string_view text) {
  if (text.size() <= kReadablePathBytes) return text::utf8_lossy(text);
  const std::string_view head = text::utf8_prefix(text, kReadablePathBytes / 2);
  std::string_view tail = text.substr(text.size() - kReadablePathBytes / 2);
  while (!tail.empty() && (static_cast<unsigned char>(tail.front()) & 0xC0) == 0x80) tail.remove_prefix(1);
  return text::utf8_lossy(head) + "\u2026" + text::utf8_lossy(tail);
}

// `error`, a text that ends with `item` (DriveBounds'), naming it readably.
std::string naming_readably(std::string error, std::string_view item) {
  const std::string shown = text::utf8_lossy(item);
  if (error.ends_with(shown)) error.replace(error.size() - shown.size(), shown.size(), readable(item));
  return error;
}

// Whether a path of an undo entry can name anything: absolute, without a NUL
// byte (the system would cut it there), at most kMaxEntryPathBytes. Its
// length is looked at first, so a path of any size costs nothing more.
bool can_name_anything(std::string_view recorded) {
  return recorded.size() <= kMaxEntryPathBytes && recorded.starts_with('/') &&
         recorded.find('\0') == std::string_view::npos;
}

// Whether every path of `entry` can name something (its drive path too, when
// it has one): what undo looks at any further.
bool paths_can_name_anything(const UndoEntry& entry) {
  return can_name_anything(entry.original_path) && can_name_anything(entry.new_path) &&
         (!entry.drive_path || can_name_anything(*entry.drive_path));
}

std::string does_not_fit_text(const UndoEntry& entry, std::string_view moved, std::string_view original) {
  return fmt::format("Set aside an undo entry that does not fit its action: {} {} \u2192 {}", entry.action,
                     readable(moved), readable(original));
}

// The components of `resolved` below the resolved drive; none when it does
// not lie strictly below it.
std::optional<std::vector<std::string>> parts_below_drive(const DriveBounds& bounds, const path& resolved) {
  const std::optional<path>& drive = bounds.real_drive();
  if (!drive || !lies_below(*drive, resolved)) return std::nullopt;
  std::vector<std::string> parts;
  for (const path& part : resolved.lexically_normal().lexically_relative(drive->lexically_normal())) {
    if (!part.empty() && part != ".") parts.push_back(part.native());
  }
  return parts;
}

// A trash folder or anything in it, at any depth, or an undo manifest.
bool is_wizard_own(const std::vector<std::string>& parts) {
  if (std::ranges::any_of(parts, is_trash_name)) return true;
  return !parts.empty() && text::equals_ignoring_ascii_case(parts.back(), kUndoManifestName);
}

UndoManifestRead unreadable(std::string reason, bool can_keep_aside) {
  UndoManifestRead read;
  read.state = UndoManifestRead::State::kUnreadable;
  read.reason = std::move(reason);
  read.can_keep_aside = can_keep_aside;
  return read;
}

UndoManifestRead too_large() {
  return unreadable(fmt::format("larger than {} MiB", kUndoManifestMaxBytes >> 20), true);
}

// Renames the manifest to the first free kept-aside name beside it, never
// over anything. That name, or the OS text.
Result<std::string> keep_aside(fs::FileSystem& file_system, const path& manifest) {
  for (int attempt = 1; attempt <= kMaxKeptAside; ++attempt) {
    std::string name = fmt::format("{}{}", kUndoManifestName, kKeptAsideSuffix);
    if (attempt > 1) name += fmt::format("-{}", attempt);
    auto moved = fs::rename_without_replacing(file_system, manifest, manifest.parent_path() / name);
    if (moved) return name;
    if (moved.error_code() != EEXIST) return Err(std::move(moved.error().text));
  }
  return Err(fs::fs_error(EEXIST).error().text);
}

// Puts a manifest kept aside under `name` back under its own name, for a
// change that recorded nothing after all; never over anything.
void put_back(fs::FileSystem& file_system, const path& manifest, const std::string& name) {
  (void)fs::rename_without_replacing(file_system, manifest.parent_path() / name, manifest);
}

// The two paths of an entry, as undo acts on them (resolved) and names them
// (placed on this drive, as spelt through its drive path).
struct UndoPaths {
  path original;
  path moved;
  std::string original_text;
  std::string moved_text;
};

// Why undo does not act on an entry, and whether it is set aside for good.
struct Refusal {
  std::string text;
  bool set_aside = false;
};

// The root that a "trash" entry's new path names: the folder that holds the
// `.kelv_trash` it went into.
std::optional<path> trash_root(const UndoEntry& entry) {
  if (entry.action != "trash") return std::nullopt;
  const path trash = path(entry.new_path).lexically_normal().parent_path();
  if (!is_trash_name(trash.filename().native()) || !trash.has_parent_path()) return std::nullopt;
  return trash.parent_path();
}

// Every root the manifest shows, and the drive path of this call.
std::vector<path> known_roots(const std::vector<UndoEntry>& entries, const DriveBounds& bounds) {
  std::vector<path> roots{bounds.drive()};
  for (const UndoEntry& entry : entries) {
    if (!paths_can_name_anything(entry)) continue;
    if (entry.drive_path) roots.emplace_back(*entry.drive_path);
    if (std::optional<path> root = trash_root(entry)) roots.push_back(std::move(*root));
  }
  return roots;
}

std::size_t depth_of(const path& root) {
  const path normal = root.lexically_normal();
  return static_cast<std::size_t>(std::distance(normal.begin(), normal.end()));
}

// The root `entry` was recorded under: its own, that of its trash, or the
// longest known root below which one of its paths lies.
std::optional<path> root_of(const UndoEntry& entry, const std::vector<path>& roots) {
  if (entry.drive_path && !entry.drive_path->empty()) return path(*entry.drive_path);
  if (std::optional<path> root = trash_root(entry)) return root;
  std::optional<path> best;
  for (const path& root : roots) {
    if (root.empty()) continue;
    if (!lies_below(root, path(entry.original_path)) && !lies_below(root, path(entry.new_path))) continue;
    if (!best || depth_of(root) > depth_of(*best)) best = root;
  }
  return best;
}

// `recorded` placed on the drive of `bounds`: at its place below `root`, or
// as written when it does not lie below it.
std::string placed(const std::string& recorded, const path& root, const DriveBounds& bounds) {
  const path file(recorded);
  if (!lies_below(root, file)) return recorded;
  return text_of(bounds.drive() / file.lexically_normal().lexically_relative(root.lexically_normal()));
}

// Where undo may act for `entry`, or why not (see wizard_undo_last).
std::expected<UndoPaths, Refusal> place(const UndoEntry& entry, const std::vector<UndoEntry>& entries,
                                        const DriveBounds& bounds) {
  UndoPaths paths;
  const std::optional<path> root = root_of(entry, known_roots(entries, bounds));
  paths.original_text = root ? placed(entry.original_path, *root, bounds) : entry.original_path;
  paths.moved_text = root ? placed(entry.new_path, *root, bounds) : entry.new_path;
  Result<path> original = bounds.resolve_any_spelling(paths.original_text);
  Result<path> moved = original ? bounds.resolve_any_spelling(paths.moved_text) : Result<path>(Err(""));
  if (!root && (!original || !moved)) {
    // Nothing tells where on the drive it was: the drive may be mounted
    // where it was recorded again.
    return std::unexpected(Refusal{fmt::format("This undo entry cannot be placed on the drive: it was recorded at {}; "
                                               "undo it with the drive mounted there",
                                               readable(entry.original_path)),
                                   false});
  }
  if (!original) {
    return std::unexpected(Refusal{naming_readably(std::move(original.error()), paths.original_text), true});
  }
  if (!moved) return std::unexpected(Refusal{naming_readably(std::move(moved.error()), paths.moved_text), true});
  paths.original = std::move(*original);
  paths.moved = std::move(*moved);

  const auto original_parts = parts_below_drive(bounds, paths.original);
  const auto moved_parts = parts_below_drive(bounds, paths.moved);
  // Nor is an item brought back under the name of a temporary file, or into
  // a folder of such a name (made for it): the next move into the folder
  // above would sweep it away as a leftover.
  const auto temporary = [](const std::string& part) { return fs::is_temporary_name(part); };
  bool fits = original_parts && moved_parts && !is_wizard_own(*original_parts) &&
              !std::ranges::any_of(*original_parts, temporary);
  if (fits && entry.action == "trash") {
    // Back from directly inside the drive's trash.
    fits = moved_parts->size() == 2 && is_trash_name(moved_parts->front());
  } else if (fits) {
    fits = !is_wizard_own(*moved_parts);
  }
  if (!fits) return std::unexpected(Refusal{does_not_fit_text(entry, paths.moved_text, paths.original_text), true});
  return paths;
}

// The prefix of an action's undo error; nullptr for an unknown action.
const char* undo_error_prefix(std::string_view action) {
  if (action == "trash") return "Restore failed";
  if (action == "move") return "Undo move failed";
  if (action == "rename") return "Undo rename failed";
  return nullptr;
}

// The manifest as it stood: its bytes (none when there was no file, or when
// it was kept aside) and its entries, and the name it was kept aside under.
struct ManifestBefore {
  std::optional<std::string> bytes;
  std::vector<UndoEntry> entries;
  std::string kept_aside;
};

// `entries` put at the front of `before`'s entries as if recorded one by
// one (the last first), at most kUndoManifestCap kept.
std::string with_entries(const ManifestBefore& before, const std::vector<UndoEntry>& entries) {
  std::vector<UndoEntry> all(entries.rbegin(), entries.rend());
  all.insert(all.end(), before.entries.begin(), before.entries.end());
  if (all.size() > kUndoManifestCap) all.resize(kUndoManifestCap);
  return serialize_undo_entries(all);
}

// `entries`, each under `drive_path` when it names no drive path.
std::vector<UndoEntry> rooted(std::vector<UndoEntry> entries, std::string_view drive_path) {
  for (UndoEntry& entry : entries) {
    if (!entry.drive_path) entry.drive_path = text::utf8_lossy(drive_path);
  }
  return entries;
}

// Puts `entries` at the front of the manifest of `drive_path` as
// with_entries does; the manifest as it stood, or why nothing was written
// (see append_undo_entries).
// REQUIRES: the caller holds lock_undo_manifest of the drive.
Result<ManifestBefore> record_locked(fs::FileSystem& file_system, std::string_view drive_path,
                                     const std::vector<UndoEntry>& entries) {
  const path manifest = manifest_path(drive_path);
  UndoManifestRead found = read_undo_manifest(file_system, drive_path);
  ManifestBefore before;
  switch (found.state) {
    case UndoManifestRead::State::kMissing:
      break;
    case UndoManifestRead::State::kRead:
      before.bytes = std::move(found.bytes);
      before.entries = std::move(found.entries);
      break;
    case UndoManifestRead::State::kUnreadable: {
      // Never written over: what it holds may still be brought back by hand,
      // or by a later version that reads it.
      if (!found.can_keep_aside) return Err(unreadable_manifest_text(drive_path, found.reason));
      Result<std::string> kept = keep_aside(file_system, manifest);
      if (!kept) {
        return Err(unreadable_manifest_text(
            drive_path, fmt::format("{}; it could not be kept aside: {}", found.reason, kept.error())));
      }
      before.kept_aside = std::move(*kept);
      break;
    }
  }
  // The manifest's folder is the drive path; a missing one is never created.
  if (Status written = replace_file_atomic(file_system, manifest, with_entries(before, entries)); !written) {
    if (!before.kept_aside.empty()) put_back(file_system, manifest, before.kept_aside);
    return Err(std::move(written.error()));
  }
  return before;
}

}  // namespace

UndoManifestRead read_undo_manifest(fs::FileSystem& file_system, std::string_view drive_path) {
  const path manifest = manifest_path(drive_path);
  auto status = file_system.lstat(manifest);
  // No manifest, or a drive path that is a file, which holds none.
  if (!status && (status.error_code() == ENOENT || status.error_code() == ENOTDIR)) return UndoManifestRead{};
  if (!status) return unreadable(std::move(status.error().text), false);
  if (status->type != fs::FileType::kRegular) return unreadable("not a regular file", false);
  if (status->size > kUndoManifestMaxBytes) return too_large();
  // Opened without following a link, and without waiting on a FIFO put
  // there since the look.
  auto file = file_system.open(manifest, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!file) return unreadable(std::move(file.error().text), false);
  auto opened = file_system.file_status(*file);
  if (!opened) return unreadable(std::move(opened.error().text), false);
  if (opened->type != fs::FileType::kRegular) return unreadable("not a regular file", false);
  UndoManifestRead read;
  read.bytes.reserve(std::min(opened->size, kUndoManifestMaxBytes));  // one allocation
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    auto got = file_system.read(*file, buffer);
    if (!got) return unreadable(std::move(got.error().text), false);
    if (*got == 0) break;
    if (read.bytes.size() + *got > kUndoManifestMaxBytes) return too_large();  // grown since the look
    read.bytes.append(buffer.data(), *got);
  }
  Result<std::vector<UndoEntry>> parsed = parse_undo_manifest(read.bytes);
  if (!parsed) return unreadable(std::move(parsed.error()), true);
  read.state = UndoManifestRead::State::kRead;
  read.entries = std::move(*parsed);
  return read;
}

std::string unreadable_manifest_text(std::string_view drive_path, std::string_view reason) {
  // The reader's text may quote a value of the manifest at any length.
  return fmt::format("The drive's undo record cannot be read: {} ({})", text_of(manifest_path(drive_path)),
                     readable(reason));
}

namespace {

// Ok unless `resolved`, where `item` leads, is the wizard's own on the drive.
Status refuse_wizard_own(const DriveBounds& bounds, const path& resolved, std::string_view item) {
  const auto parts = parts_below_drive(bounds, resolved);
  if (parts && is_wizard_own(*parts)) return Err("{}{}", kWizardOwn, text::utf8_lossy(item));
  return Ok();
}

}  // namespace

Status check_not_wizard_own(const DriveBounds& bounds, std::string_view item) {
  Result<path> resolved = bounds.resolve_any_spelling(item);
  if (!resolved) return Err(std::move(resolved.error()));
  return refuse_wizard_own(bounds, *resolved, item);
}

Status check_contents_not_wizard_own(fs::FileSystem& file_system, const DriveBounds& bounds, std::string_view folder) {
  auto real = file_system.real_path(path(std::string(folder)));
  if (!real) return Err(std::move(real.error().text));
  return refuse_wizard_own(bounds, *real, folder);
}

bool is_wizard_own_error(std::string_view error) { return error.starts_with(kWizardOwn); }

std::string drive_busy_text(std::string_view drive_path) {
  return fmt::format("The drive is busy with another action: {}; try again", drive_path);
}

ManifestLock::ManifestLock(std::string drive_path, Result<MachineLock> lock)
    : drive_path_(std::move(drive_path)), lock_(std::move(lock)) {}

Status ManifestLock::held() const {
  if (!lock_) return Err(lock_.error());
  return Ok();
}

Result<ManifestLock> lock_undo_manifest(fs::FileSystem& file_system, std::string_view drive_path) {
  if (Status drive = check_drive_not_trash(file_system, drive_path); !drive) return Err(std::move(drive.error()));
  auto lock = lock_machine_wide(fs::path(std::string(drive_path)));
  if (lock) return ManifestLock(std::string(drive_path), std::move(*lock));
  if (lock.error().busy) return Err(drive_busy_text(drive_path));
  return ManifestLock(std::string(drive_path), Err(std::move(lock.error().text)));
}

namespace {

// The parser's events for a manifest: its array's elements are built and read
// one at a time, so that a manifest within its bound costs one element's
// document (at most kMaxEntryValues values) and kUndoManifestCap entries at
// most, whatever it holds (a million tiny values would take hundreds of MB as
// one document). Every element is read; those after the first
// kUndoManifestCap are dropped, as recording drops them.
class ManifestEvents {
 public:
  using number_integer_t = json::ValueBuilder::number_integer_t;
  using number_unsigned_t = json::ValueBuilder::number_unsigned_t;
  using number_float_t = json::ValueBuilder::number_float_t;
  using string_t = json::ValueBuilder::string_t;
  using binary_t = json::ValueBuilder::binary_t;

  // A value inside an element goes to its builder; one that is an element,
  // or the whole document, is read at once.
  bool null() { return in_element() ? counted() && element_.null() : scalar(json::Value()); }
  bool boolean(bool value) { return in_element() ? counted() && element_.boolean(value) : scalar(json::Value(value)); }
  bool number_integer(number_integer_t value) {
    return in_element() ? counted() && element_.number_integer(value) : scalar(json::Value(value));
  }
  bool number_unsigned(number_unsigned_t value) {
    return in_element() ? counted() && element_.number_unsigned(value) : scalar(json::Value(value));
  }
  bool number_float(number_float_t value, const string_t& text) {
    return in_element() ? counted() && element_.number_float(value, text) : scalar(json::Value(value));
  }
  bool string(string_t& value) {
    return in_element() ? counted() && element_.string(value) : scalar(json::Value(std::move(value)));
  }
  bool binary(binary_t&) { return false; }  // never produced by JSON text

  bool start_object(std::size_t) {
    if (!opened_) return fail(json::invalid_type_text("map", kExpected));
    return counted() && element_.start_object(0);
  }
  bool key(string_t& key) { return element_.key(key); }
  bool end_object() {
    element_.end_object();
    return element_.depth() > 0 || done(element_.take_root());
  }
  bool start_array(std::size_t) {
    if (opened_) return counted() && element_.start_array(0);
    opened_ = true;
    return true;
  }
  bool end_array() {
    if (element_.depth() == 0) return true;  // the manifest's own array
    element_.end_array();
    return element_.depth() > 0 || done(element_.take_root());
  }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::json::exception& error) {
    return element_.parse_error(at, token, error);
  }

  std::vector<UndoEntry>& entries() { return entries_; }
  std::string error() const {
    if (!error_.empty()) return error_;
    return element_.error().empty() ? std::string("parse error") : element_.error();
  }

 private:
  static constexpr std::string_view kExpected = "a sequence";

  bool in_element() const { return element_.depth() > 0; }
  // One more value in the element being built.
  bool counted() {
    if (++values_ <= kMaxEntryValues) return true;
    return fail(fmt::format("an undo entry holds more than {} values", kMaxEntryValues));
  }
  bool scalar(json::Value&& value) {
    if (!opened_) return fail(json::invalid_type(value, kExpected));
    return done(std::move(value));
  }
  // An element of the manifest's array, read at once.
  bool done(json::Value&& element) {
    values_ = 0;
    Result<UndoEntry> entry = json::read<UndoEntry>(std::move(element), kRepeatedKeys);
    if (!entry) return fail(std::move(entry.error()));
    if (entries_.size() < kUndoManifestCap) entries_.push_back(std::move(*entry));
    return true;
  }
  bool fail(std::string error) {
    error_ = std::move(error);
    return false;
  }

  bool opened_ = false;
  std::size_t values_ = 0;  // in the element being built
  json::ValueBuilder element_;
  std::vector<UndoEntry> entries_;
  std::string error_;
};

}  // namespace

Result<std::vector<UndoEntry>> parse_undo_manifest(std::string_view bytes) {
  ManifestEvents events;
  const char* begin = bytes.data();
  if (!nlohmann::json::sax_parse(begin, begin + bytes.size(), &events)) return Err(events.error());
  return std::move(events.entries());
}

std::string serialize_undo_entries(const std::vector<UndoEntry>& entries) { return json::write_pretty(entries); }

Status append_undo_entries(fs::FileSystem& file_system, std::string_view drive_path, const UndoEntry& entry) {
  Result<ManifestLock> lock = lock_undo_manifest(file_system, drive_path);
  if (!lock) return Err(std::move(lock.error()));
  if (Status held = lock->held(); !held) return held;
  Result<ManifestBefore> before = record_locked(file_system, drive_path, rooted({entry}, drive_path));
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
                                                const std::vector<UndoEntry>& recorded,
                                                const std::function<std::vector<bool>()>& change) {
  if (Status held = lock.held(); !held) return Err(std::move(held.error()));
  const fs::path manifest = manifest_path(lock.drive_path());
  const std::vector<UndoEntry> entries = rooted(recorded, lock.drive_path());
  Result<ManifestBefore> before = record_locked(file_system, lock.drive_path(), entries);
  if (!before) return Err(std::move(before.error()));
  std::vector<bool> made = change();
  made.resize(entries.size());
  std::vector<UndoEntry> kept;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (made[i]) kept.push_back(entries[i]);
  }
  if (!kept.empty() && !before->kept_aside.empty()) lock.kept_aside_ = before->kept_aside;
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
    if (!before->kept_aside.empty()) put_back(file_system, manifest, before->kept_aside);
  }
  return made;
}

namespace {

// What undo answers when the manifest could not be written after its change:
// nothing of it stands.
std::string unwritten_text(std::string_view drive_path, std::string_view reason) {
  return fmt::format("Nothing was restored: the drive's undo record could not be written: {}: {}",
                     readable(text_of(manifest_path(drive_path))), reason);
}

// Rewrites the manifest of `drive_path` with `entries`. Fails with the OS
// text.
Status rewrite(fs::FileSystem& file_system, std::string_view drive_path, const std::vector<UndoEntry>& entries) {
  return replace_file_atomic(file_system, manifest_path(drive_path), serialize_undo_entries(entries));
}

}  // namespace

Status check_drive_not_trash(fs::FileSystem& file_system, std::string_view drive_path) {
  const path drive{std::string(drive_path)};
  // Where the path leads (the part that does not exist yet as written); by
  // its text when that cannot be told.
  path judged = drive;
  if (auto split = fs::split_existing_part(file_system, drive)) judged = split->resolved / split->missing;
  for (const path& part : judged) {
    if (is_trash_name(part.native()))
      return Err("The wizard's own trash is not a drive: {}", text::utf8_lossy(drive_path));
  }
  return Ok();
}

Result<std::string> wizard_undo_last(fs::FileSystem& file_system, std::string_view drive_path) {
  Result<ManifestLock> lock = lock_undo_manifest(file_system, drive_path);
  if (!lock) return Err(std::move(lock.error()));
  // A drive folder that cannot be opened holds no manifest that can be read.
  if (!lock->held()) return Err("No undo history");
  UndoManifestRead found = read_undo_manifest(file_system, drive_path);
  if (found.state == UndoManifestRead::State::kMissing) return Err("No undo history");
  if (found.state == UndoManifestRead::State::kUnreadable) {
    return Err(unreadable_manifest_text(drive_path, found.reason));
  }
  std::string().swap(found.bytes);  // rewritten from the entries
  std::vector<UndoEntry>& entries = found.entries;

  const auto newest = std::ranges::find_if(entries, &UndoEntry::undoable);
  if (newest == entries.end()) return Err("Nothing to undo");
  const char* prefix = undo_error_prefix(newest->action);
  if (prefix == nullptr) return Err("Unknown action type");
  // An entry that leads out of the drive, or that no action of the wizard
  // makes, can never be undone: it is set aside (marked, and only it), so
  // that the entries recorded before it stay reachable.
  const auto set_aside = [&](std::string why) -> Result<std::string> {
    newest->undoable = false;
    if (Status written = rewrite(file_system, drive_path, entries); !written) {
      return Err(unwritten_text(drive_path, written.error()));
    }
    return Err(std::move(why));
  };
  // Looked at before anything else: a path that names nothing is never
  // split, resolved or copied, however large.
  if (!paths_can_name_anything(*newest)) {
    return set_aside(does_not_fit_text(*newest, newest->new_path, newest->original_path));
  }
  const UndoEntry entry = *newest;
  const std::expected<UndoPaths, Refusal> paths = place(entry, entries, DriveBounds(file_system, drive_path));
  if (!paths) {
    if (paths.error().set_aside) return set_aside(paths.error().text);
    return Err(paths.error().text);
  }

  const fs::path& original = paths->original;
  const fs::path& moved = paths->moved;
  const std::string original_text = readable(paths->original_text);
  // lstat: a trashed link is there even when it leads nowhere. A folder
  // renamed to its own name is back where it was already. Only a path that
  // is not there says so: one that cannot be looked at (EIO, EACCES) may
  // hold the item.
  const auto there = file_system.lstat(moved);
  if (!there && there.error_code() != ENOENT && there.error_code() != ENOTDIR) {
    return Err("{}: {}: {}", prefix, readable(paths->moved_text), there.error().text);
  }
  // One undo marks the entry it acted on, and no other: another entry of the
  // same second and path (a file trashed, made again and trashed again) is
  // an item of its own.
  newest->undoable = false;
  if (moved == original || !there) {
    // Recorded, and then never made (the action was stopped in between); or
    // deleted from the trash (to free its space), or moved away by hand.
    std::string reply = file_system.lstat(original)
                            ? fmt::format("Nothing to restore: {} is already in place", original_text)
                            : fmt::format("Nothing to restore: {} is no longer there", readable(paths->moved_text));
    if (Status written = rewrite(file_system, drive_path, entries); !written) {
      return Err(unwritten_text(drive_path, written.error()));
    }
    return reply;
  }

  // The item moves first, and its entry is marked after: should the call be
  // stopped in between, the item is back and its entry still undoable, and
  // the next undo finds it already in place. The other order would leave an
  // item in the trash that no entry brings back.
  std::vector<fs::path> made;
  if (entry.action == "trash") {
    auto parent = fs::create_folders_made(file_system, original.parent_path());
    if (!parent) {
      return Err("{}: {}: {}", prefix, readable(text_of(path(paths->original_text).parent_path())),
                 parent.error().text);
    }
    made = std::move(*parent);
  }
  if (auto back = fs::rename_without_replacing(file_system, moved, original); !back) {
    fs::remove_made_folders(file_system, made);
    // Something came to stand where the item was (a file the system made
    // again, a folder of the same name): the user has to move it away.
    if (back.error_code() == EEXIST) {
      return Err("{}: {} already exists; move it away and undo again", prefix, original_text);
    }
    return Err("{}: {}: {}", prefix, original_text, back.error().text);
  }
  if (Status written = rewrite(file_system, drive_path, entries); !written) {
    // A write that failed only once the record was in place (its folder's
    // sync) marked the entry all the same: moved back now, the item would be
    // in the trash with no entry to bring it back.
    const UndoManifestRead now = read_undo_manifest(file_system, drive_path);
    if (now.state == UndoManifestRead::State::kRead && now.entries == entries) {
      return fmt::format("Undone: {} \u2192 {}", entry.action, original_text);
    }
    // A full drive: the undo is not made, so that it is still there to make.
    // When the record cannot be read back, it may hold the mark: the item
    // stays restored.
    if (now.state == UndoManifestRead::State::kRead && fs::rename_without_replacing(file_system, original, moved)) {
      fs::remove_made_folders(file_system, made);
      return Err(unwritten_text(drive_path, written.error()));
    }
    // The item stays restored, its entry still undoable: the next undo finds
    // it already in place.
    return Err("Restored {}, but the drive's undo record could not be written: {}: {}", original_text,
               readable(text_of(manifest_path(drive_path))), written.error());
  }
  return fmt::format("Undone: {} \u2192 {}", entry.action, original_text);
}

}  // namespace velmaris::organize
