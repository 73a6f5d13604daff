/*
 * Keeps the registered watch folders in a JSON list store and reports which media files in one
 * folder are newer than that folder's last check. Loading and saving go straight to the list
 * store, while adding and checking change it through update_list_store, which passes a callback
 * the list as currently stored. A check reads the store once to find the folder and its previous
 * check time, lists the folder and filters each entry through examine_entry. It then writes the
 * new check time and count onto the record, which it looks up again in a fresh read of the list.
 */
#include "automation/watch_folders.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "automation/list_store.h"
#include "core/data_dir.h"
#include "core/text/unicode.h"
#include "core/text/utf8_lossy.h"
#include "core/time_format.h"
#include "core/time_parse.h"
#include "core/uuid.h"

namespace velmaris::automation {
namespace {

// Shared by both not-found errors; with a path appended the text becomes "Watch folder not found:
// /some/path".
constexpr std::string_view kNotFound = "Watch folder not found";

// Returns a pointer into `folders` to the first record with a matching id, or nullptr; the pointer
// stays valid only while the vector is not resized.
WatchFolder* find_folder(std::vector<WatchFolder>& folders, std::string_view id) {
  auto found = std::find_if(folders.begin(), folders.end(), [&](const WatchFolder& folder) { return folder.id == id; });
  return found == folders.end() ? nullptr : &*found;
}

// Adds whole seconds and nanoseconds, then converts to TimePoint's duration; duration_cast
// truncates toward zero when that duration is coarser than nanoseconds.
TimePoint time_point_of(const timespec& time) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(time.tv_sec) +
                                                                   std::chrono::nanoseconds(time.tv_nsec)));
}

// The stored path and a name joined by one slash.
std::string join(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // Both "/music" and "/music/" give "/music/a.mp3".
  if (!joined.ends_with('/')) joined += '/';
  joined += name;
  return joined;
}

// The new file that `name` in `folder` is, or nullopt when it is not one.
std::optional<NewFile> examine_entry(fs::FileSystem& file_system, std::string_view folder, std::string_view name,
                                     const std::optional<Instant>& lower_bound) {
  const std::string joined = join(folder, name);
  // Entries whose status cannot be read, and entries that are not regular files, such as folders,
  // are skipped.
  fs::FsResult<fs::FileStatus> status = file_system.stat(joined);
  if (!status || status->type != fs::FileType::kRegular) return std::nullopt;
  std::optional<std::string> extension = watch_extension(name);
  // An extension that is not UTF-8 comes back as "", which matches no media extension, so that
  // file is dropped here.
  if (!extension || !is_watched_media_extension(*extension)) return std::nullopt;
  // The time must be strictly later, so a file modified exactly at the last check time is not
  // reported again.
  if (lower_bound && instant_from_timespec(status->modified) <= *lower_bound) return std::nullopt;
  // A non-UTF-8 name leaves filename empty, but path is converted lossily, so the entry still
  // carries a readable form of the name.
  return NewFile{text::is_valid_utf8(name) ? std::string(name) : std::string(), text::utf8_lossy(joined), status->size,
                 std::move(*extension), format_rfc3339_utc(time_point_of(status->modified))};
}

}  // namespace

std::filesystem::path watch_folders_path() { return data_dir() / "watch_folders.json"; }

Result<std::vector<WatchFolder>> load_watch_folders(fs::FileSystem& file_system, const std::filesystem::path& store) {
  return load_list_store<WatchFolder>(file_system, store);
}

Status save_watch_folders(fs::FileSystem& file_system, const std::filesystem::path& store,
                          const std::vector<WatchFolder>& folders) {
  return save_list_store(file_system, store, folders);
}

std::optional<std::string> watch_extension(std::string_view filename) {
  // The last dot decides, so "a.tar.MP3" gives "mp3".
  const std::size_t dot = filename.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = filename.substr(dot + 1);
  if (!text::is_valid_utf8(extension)) return std::string();
  return text::to_lower(extension);
}

bool is_watched_media_extension(std::string_view extension) {
  // The comparison is exact, so callers must pass the lower-cased form; "MP3" does not match.
  static constexpr std::array<std::string_view, 12> kMedia{"mp4",  "mp3", "cdg", "zip", "avi",  "mpg",
                                                           "mpeg", "mkv", "wav", "wma", "flac", "m4a"};
  return std::find(kMedia.begin(), kMedia.end(), extension) != kMedia.end();
}

Result<WatchFolder> add_watch_folder(fs::FileSystem& file_system, const std::filesystem::path& store,
                                     const Clock& clock, std::string_view path, std::string_view label) {
  // The record is built before the store is touched, so the value appended and the value returned
  // are the same.
  WatchFolder folder{new_uuid_v4(),
                     std::string(path),
                     std::string(label),
                     true,
                     true,
                     format_rfc3339_utc(clock.now()),
                     std::nullopt,
                     0};
  Status saved = update_list_store<WatchFolder>(file_system, store, [&](std::vector<WatchFolder>& folders) {
    folders.push_back(folder);
    return Ok();
  });
  if (!saved) return Err(std::move(saved.error()));
  return folder;
}

Result<WatchFolderCheck> check_watch_folder(fs::FileSystem& file_system, const std::filesystem::path& store,
                                            const Clock& clock, std::string_view folder_id) {
  Result<std::vector<WatchFolder>> folders = load_watch_folders(file_system, store);
  if (!folders) return Err(std::move(folders.error()));
  const WatchFolder* folder = find_folder(*folders, folder_id);
  if (folder == nullptr) return Err("{}", kNotFound);
  // This runs before any listing, so a folder that is gone fails without the store being changed.
  if (!file_system.stat(folder->path)) return Err("{}: {}", kNotFound, folder->path);

  std::optional<Instant> lower_bound;
  if (folder->last_checked) lower_bound = parse_rfc3339(*folder->last_checked);
  // Taken before the listing: a file written while the folder is listed is
  // then newer than this check and is reported by the next one.
  const std::string checked_at = format_rfc3339_utc(clock.now());

  WatchFolderCheck check;
  check.path = folder->path;
  fs::FsResult<std::vector<std::string>> names = file_system.list_folder(folder->path);
  // A failed listing is not an error: the check goes on with no files and still records the time
  // and a count of 0.
  if (names) {
    for (const std::string& name : *names) {
      std::optional<NewFile> file = examine_entry(file_system, folder->path, name, lower_bound);
      if (file) check.new_files.push_back(std::move(*file));
    }
  }
  // For example, three media files newer than the last check give total_new 3, which is also
  // stored as new_files_count.
  check.total_new = check.new_files.size();

  // The record is found again in the freshly read list, because `folder` points into the earlier
  // copy; if the record was removed in between, the callback fails and the check returns that
  // error.
  Status saved = update_list_store<WatchFolder>(file_system, store, [&](std::vector<WatchFolder>& current) -> Status {
    WatchFolder* record = find_folder(current, folder_id);
    if (record == nullptr) return Err("{}", kNotFound);
    record->last_checked = checked_at;
    record->new_files_count = check.total_new;
    return Ok();
  });
  if (!saved) return Err(std::move(saved.error()));
  return check;
}

}  // namespace velmaris::automation
