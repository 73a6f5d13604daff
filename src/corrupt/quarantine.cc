#include "corrupt/quarantine.h"

#include <cerrno>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "core/data_dir.h"
#include "core/fs/rename_without_replacing.h"
#include "core/text/file_names.h"
#include "core/time_format.h"
#include "core/uuid.h"
#include "corrupt/file_entry.h"

namespace velmaris::corrupt {
namespace {

// A taken name draws a new suffix; 32 random bits make a second collision
// all but impossible, so this bound only stops a file system that answers
// EEXIST to every name.
constexpr int kNameAttempts = 64;

// The folder as the paths of its entries compare to it: lexically normal,
// without a separator at the end.
std::filesystem::path normal_folder(const std::filesystem::path& folder) {
  std::filesystem::path normal = folder.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

bool directly_inside(const std::filesystem::path& folder, std::string_view entry_path) {
  const std::filesystem::path entry = std::filesystem::path(entry_path).lexically_normal();
  if (!entry.has_filename() || entry.filename() == kManifestName) return false;
  if (entry.filename() == "." || entry.filename() == "..") return false;
  return entry.parent_path() == folder;
}

std::string file_name_of(std::string_view path) {
  const std::optional<std::string_view> name = text::last_path_component(path);
  return name ? std::string(*name) : std::string("unknown");
}

}  // namespace

std::filesystem::path quarantine_dir() {
  const std::filesystem::path folder = data_dir() / "quarantine";
  std::error_code ignored;  // a missing folder shows in the rename that follows
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string suffixed_quarantine_name(std::optional<std::string_view> file_name, std::string_view suffix) {
  if (!file_name) return "file_" + std::string(suffix);
  const std::string_view stem = text::stem_of(*file_name);
  std::string name(stem);
  name += '_';
  name += suffix;
  if (stem.size() + 1 < file_name->size()) {
    name += '.';
    name += file_name->substr(stem.size() + 1);
  }
  return name;
}

std::string new_quarantine_suffix() { return new_uuid_v4().substr(0, 8); }

Quarantine::Quarantine(fs::FileSystem& file_system, std::filesystem::path folder, const Clock& clock,
                       SuffixSource new_suffix)
    : file_system_(file_system), folder_(std::move(folder)), clock_(clock), new_suffix_(std::move(new_suffix)) {}

std::filesystem::path Quarantine::manifest() const { return folder_ / kManifestName; }

Result<FileActionResult> Quarantine::move_to_quarantine(const std::string& path) {
  if (!file_system_.stat(path)) return FileActionResult{false, "File not found: " + path, path};
  // The entry itself, looked at right before the rename.
  fs::FsResult<fs::FileStatus> own = file_system_.lstat(path);
  if (!own) return FileActionResult{false, "File not found: " + path, path};
  if (!is_file_entry(own->type)) return not_a_regular_file(path);

  const std::optional<std::string_view> name = text::last_path_component(path);
  std::string candidate = name ? std::string(*name) : std::string("unknown");
  std::filesystem::path target;
  for (int attempt = 1;; ++attempt) {
    if (candidate != kManifestName) {
      target = folder_ / candidate;
      // The rename itself is the test for a free name, so two quarantines
      // racing for one name cannot both take it.
      fs::FsStatus moved = fs::rename_without_replacing(file_system_, path, target);
      if (moved) break;
      if (moved.error_code() != EEXIST || attempt >= kNameAttempts) {
        return Err("Failed to quarantine file: {}", moved.error().text);
      }
    }
    candidate = suffixed_quarantine_name(name, new_suffix_());
  }
  // What the rename took is looked at again: something put at the path since
  // the look above goes back where it was. Should that fail, it is kept and
  // recorded like any quarantined file, so that it can be restored.
  if (fs::FsResult<fs::FileStatus> moved = file_system_.lstat(target); moved && !is_file_entry(moved->type)) {
    if (fs::rename_without_replacing(file_system_, target, path)) return not_a_regular_file(path);
  }

  const QuarantineManifestEntry entry{target.string(), path, format_rfc3339_utc(clock_.now())};
  if (Status appended = append_manifest_line(file_system_, manifest(), manifest_line(entry)); !appended) {
    // Without its line no list shows the file and no restore finds it: put it back.
    (void)fs::rename_without_replacing(file_system_, target, path);
    return Err("Failed to quarantine file: {}", appended.error());
  }
  return FileActionResult{true, "Moved to quarantine: " + entry.quarantine_path, entry.quarantine_path};
}

std::vector<FileActionResult> Quarantine::quarantine_files(const std::vector<std::string>& paths) {
  return act_on_each(paths, [&](const std::string& path) { return move_to_quarantine(path); });
}

std::vector<QuarantineManifestEntry> Quarantine::entries_inside() {
  std::vector<QuarantineManifestEntry> entries = read_manifest(file_system_, manifest());
  const std::filesystem::path folder = normal_folder(folder_);
  std::erase_if(entries,
                [&](const QuarantineManifestEntry& entry) { return !directly_inside(folder, entry.quarantine_path); });
  return entries;
}

std::vector<QuarantinedFile> Quarantine::list_quarantined() {
  const std::vector<QuarantineManifestEntry> entries = entries_inside();
  std::unordered_map<std::string_view, std::size_t> newest;
  for (std::size_t i = 0; i < entries.size(); ++i) newest[entries[i].quarantine_path] = i;
  std::vector<QuarantinedFile> files;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QuarantineManifestEntry& entry = entries[i];
    if (newest[entry.quarantine_path] != i) continue;
    // A quarantined link is held as the link itself, which may lead nowhere
    // from here (a relative one): its entry counts, with the size of what it
    // leads to, 0 when nothing.
    if (!file_system_.lstat(entry.quarantine_path)) continue;
    fs::FsResult<fs::FileStatus> status = file_system_.stat(entry.quarantine_path);
    files.push_back(QuarantinedFile{entry.quarantine_path, entry.original_path, entry.quarantined_at,
                                    file_name_of(entry.quarantine_path), status ? status->size : 0});
  }
  return files;
}

Result<FileActionResult> Quarantine::restore_quarantined_file(const std::string& quarantine_path) {
  const std::vector<QuarantineManifestEntry> entries = entries_inside();
  std::string original;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->quarantine_path == quarantine_path) {
      original = entry->original_path;
      break;
    }
  }
  if (original.empty()) return FileActionResult{false, "Original path not found in manifest", quarantine_path};
  if (!file_system_.lstat(quarantine_path)) {
    return FileActionResult{false, "Quarantined file not found: " + quarantine_path, quarantine_path};
  }
  const std::filesystem::path parent = std::filesystem::path(original).parent_path();
  if (!parent.empty()) (void)file_system_.create_folders(parent);  // a failure shows in the rename
  if (fs::FsStatus moved = fs::rename_without_replacing(file_system_, quarantine_path, original); !moved) {
    return Err("Failed to restore file: {}", moved.error().text);
  }
  return FileActionResult{true, "Restored to: " + original, original};
}

}  // namespace velmaris::corrupt
