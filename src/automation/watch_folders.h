#pragma once

// Watch folders: folders the user registers so that the application can say,
// when asked, which media files have appeared in them since it last looked.
// Nothing watches them by itself: a folder is examined only by
// check_watch_folder.
//
// Stored format, `watch_folders.json` in the data folder (list_store.h): a
// JSON array of WatchFolder in registration order, for example
//
//   [
//     {
//       "id": "0f9c1d3e-7a2b-4c55-9e61-3d2f8a7b6c10",
//       "path": "/home/dj/Downloads",
//       "label": "Downloads",
//       "enabled": true,
//       "auto_classify": true,
//       "created_at": "2025-03-14T09:26:53.589793+00:00",
//       "last_checked": null,
//       "new_files_count": 0
//     }
//   ]
//
// Every field is required except last_checked (null when absent); a field
// given twice in one record makes the whole store unreadable ("Parse error").
// Times are UTC RFC 3339 with "+00:00" and a fraction of 3, 6 or 9 digits when
// not whole.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct WatchFolder {
  std::string id;
  std::string path;
  std::string label;
  bool enabled = false;
  bool auto_classify = false;
  std::string created_at;
  std::optional<std::string> last_checked;
  std::uint64_t new_files_count = 0;
  friend bool operator==(const WatchFolder&, const WatchFolder&) = default;
};
VELMARIS_RECORD(WatchFolder, id, path, label, enabled, auto_classify, created_at, last_checked, new_files_count);
VELMARIS_REJECT_REPEATED_FIELDS(WatchFolder);

struct NewFile {
  std::string filename;  // "" when the name is not UTF-8
  std::string path;      // the stored folder path and the name, invalid UTF-8 replaced by U+FFFD
  std::uint64_t size_bytes = 0;
  std::string extension;    // lower-cased
  std::string detected_at;  // the file's modification time, UTC RFC 3339
  friend bool operator==(const NewFile&, const NewFile&) = default;
};
VELMARIS_RECORD(NewFile, filename, path, size_bytes, extension, detected_at);

struct WatchFolderCheck {
  std::string path;
  std::vector<NewFile> new_files;  // in the order the folder listing gave them
  std::uint64_t total_new = 0;
};
VELMARIS_RECORD(WatchFolderCheck, path, new_files, total_new);

}  // namespace velmaris

namespace velmaris::automation {

// `watch_folders.json` in the data folder. Creates nothing.
std::filesystem::path watch_folders_path();

// The stored list (list_store.h: missing is empty; "Read error: {}",
// "Parse error: {}").
[[nodiscard]] Result<std::vector<WatchFolder>> load_watch_folders(fs::FileSystem& file_system,
                                                                  const std::filesystem::path& store);
// Replaces the store with `folders`, creating the data folder when missing;
// "Write error: {}".
[[nodiscard]] Status save_watch_folders(fs::FileSystem& file_system, const std::filesystem::path& store,
                                        const std::vector<WatchFolder>& folders);

// The extension that decides whether a file is media: the text after the
// name's last dot, when that dot is not the first character ("song." has
// the empty one, ".mp3" none); lower-cased by full Unicode case mapping;
// nullopt without one, "" when it is not UTF-8.
std::optional<std::string> watch_extension(std::string_view filename);

// Whether a lower-cased extension is one of the twelve media extensions a
// check reports: mp4, mp3, cdg, zip, avi, mpg, mpeg, mkv, wav, wma, flac, m4a.
bool is_watched_media_extension(std::string_view extension);

// Registers `path` with `label`, both as given (not checked; a path already
// registered gets a second record): a new random id, enabled and
// auto_classify true, created_at from `clock`, never checked. Returns the
// record. Fails with the load or save texts; nothing is written then.
[[nodiscard]] Result<WatchFolder> add_watch_folder(fs::FileSystem& file_system, const std::filesystem::path& store,
                                                   const Clock& clock, std::string_view path, std::string_view label);

// Lists the media files directly in the folder of record `folder_id` whose
// modification time is later than its last check (all of them when it was
// never checked or last_checked does not read as RFC 3339), then stores the
// time taken before the listing as last_checked and the number found as
// new_files_count. Links are followed: a link to a file counts, a broken
// one or a folder does not. A path that names a file, or a folder that
// cannot be listed, checks with no new files.
//
// The folder is listed without holding the store's lock; the record is then
// updated under it on a fresh read of the store, so other store commands
// are not held up by a slow drive and a folder added meanwhile is kept.
//
// Fails with "Watch folder not found" (no record with that id), "Watch folder
// not found: {path}" (the folder's metadata cannot be read) and the load and
// save texts; the store is unchanged then.
[[nodiscard]] Result<WatchFolderCheck> check_watch_folder(fs::FileSystem& file_system,
                                                          const std::filesystem::path& store, const Clock& clock,
                                                          std::string_view folder_id);

}  // namespace velmaris::automation
