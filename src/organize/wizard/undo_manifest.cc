#include "organize/wizard/undo_manifest.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/fs/rename_without_replacing.h"
#include "core/json/codec.h"
#include "core/os_error.h"
#include "core/store_file.h"
#include "core/store_lock.h"

namespace velmaris::organize {
namespace {

// The manifest's own rule: a key given twice makes it unreadable.
constexpr json::DuplicateKeys kRepeatedKeys = json::DuplicateKeys::kFail;

fs::path manifest_path(std::string_view drive_path) { return fs::path(std::string(drive_path)) / kUndoManifestName; }

std::optional<std::vector<std::string>> normal_parts(const fs::path& file) {
  std::vector<std::string> parts;
  for (const fs::path& part : file.lexically_normal()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    parts.push_back(part.native());
  }
  return parts;
}

// `file` without the separators at its end ("/" stays "/").
fs::path without_trailing_slashes(const fs::path& file) {
  std::string text = file.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(std::move(text));
}

// realpath(3): every link, "." and ".." resolved; nullopt when that fails.
std::optional<fs::path> resolved(const fs::path& file) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(file.c_str(), nullptr), &std::free);
  if (real == nullptr) return std::nullopt;
  return fs::path(real.get());
}

// The deepest folder above `file` that exists, resolved. Folders that do
// not exist yet cannot be links, so what `file` will be reached through is
// decided by this one.
std::optional<fs::path> resolved_existing_parent(const fs::path& file) {
  fs::path folder = without_trailing_slashes(file).parent_path();
  for (;;) {
    if (folder.empty()) folder = ".";
    if (std::optional<fs::path> real = resolved(folder)) return real;
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    const fs::path above = without_trailing_slashes(folder).parent_path();
    if (above == folder || folder == ".") return std::nullopt;
    folder = above;
  }
}

// Whether undo may act on both paths of `entry` (see the header).
bool inside_drive(const UndoEntry& entry, const fs::path& drive) {
  const fs::path original(entry.original_path);
  const fs::path moved(entry.new_path);
  if (!lies_below(drive, original) || !lies_below(drive, moved)) return false;
  const std::optional<fs::path> real_drive = resolved(drive);
  if (!real_drive) return false;
  for (const fs::path* file : {&original, &moved}) {
    const std::optional<fs::path> folder = resolved_existing_parent(*file);
    if (!folder || (*folder != *real_drive && !lies_below(*real_drive, *folder))) return false;
  }
  return true;
}

// The prefix of an action's undo error; nullptr for an unknown action.
const char* undo_error_prefix(std::string_view action) {
  if (action == "trash") return "Restore failed";
  if (action == "move") return "Undo move failed";
  if (action == "rename") return "Undo rename failed";
  return nullptr;
}

}  // namespace

Result<std::vector<UndoEntry>> parse_undo_manifest(std::string_view bytes) {
  return json::read_text<std::vector<UndoEntry>>(bytes, kRepeatedKeys);
}

std::string serialize_undo_entries(const std::vector<UndoEntry>& entries) { return json::write_pretty(entries); }

bool lies_below(const fs::path& base, const fs::path& candidate) {
  const auto base_parts = normal_parts(base);
  const auto candidate_parts = normal_parts(candidate);
  if (!base_parts || !candidate_parts || candidate_parts->size() <= base_parts->size()) return false;
  return std::equal(base_parts->begin(), base_parts->end(), candidate_parts->begin());
}

void append_undo_entries(fs::FileSystem& file_system, std::string_view drive_path, const UndoEntry& entry) {
  const fs::path manifest = manifest_path(drive_path);
  std::unique_lock<std::mutex> lock = lock_store(manifest);
  Result<std::optional<std::string>> bytes = read_store_file(file_system, manifest);
  if (!bytes) return;  // there, but unreadable: never replaced
  std::vector<UndoEntry> entries;
  if (bytes->has_value()) {
    if (Result<std::vector<UndoEntry>> parsed = parse_undo_manifest(**bytes)) entries = std::move(*parsed);
  }
  entries.insert(entries.begin(), entry);
  if (entries.size() > kUndoManifestCap) entries.resize(kUndoManifestCap);
  // The manifest's folder is the drive path; a missing one is never created.
  (void)replace_file_atomic(file_system, manifest, serialize_undo_entries(entries));
}

Result<std::string> wizard_undo_last(fs::FileSystem& file_system, std::string_view drive_path) {
  const fs::path manifest = manifest_path(drive_path);
  std::unique_lock<std::mutex> lock = lock_store(manifest);
  Result<std::optional<std::string>> bytes = read_store_file(file_system, manifest);
  if (!bytes || !bytes->has_value()) return Err("No undo history");
  std::vector<UndoEntry> entries;
  if (Result<std::vector<UndoEntry>> parsed = parse_undo_manifest(**bytes)) entries = std::move(*parsed);

  const auto newest = std::ranges::find_if(entries, &UndoEntry::undoable);
  if (newest == entries.end()) return Err("Nothing to undo");
  const UndoEntry entry = *newest;
  const char* prefix = undo_error_prefix(entry.action);
  if (prefix == nullptr) return Err("Unknown action type");
  if (!inside_drive(entry, fs::path(std::string(drive_path)))) return Err("{}: {}", prefix, os_error_text(EINVAL));

  const fs::path original(entry.original_path);
  const fs::path moved(entry.new_path);
  // lstat: a trashed link is there even when it leads nowhere.
  if (file_system.lstat(moved)) {
    if (entry.action == "trash") (void)file_system.create_folders(without_trailing_slashes(original).parent_path());
    if (auto back = fs::rename_without_replacing(file_system, moved, original); !back) {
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
