#pragma once

// File tags: free-form labels on single files, kept in one JSON store in the
// data folder, independent of scans and drives.
//
// Stored format, `tags/file_tags.json` in the data folder: one JSON object
// mapping a file's full path (compared as exact text) to its list of tags
// (kept exactly as given: order, case, spaces, empty strings and repeats),
// pretty-printed with a two-space indent and one array element per line, no
// newline after the closing brace; an empty store is `{}`:
//
//   {
//     "/media/DJ/song.mp3": [
//       "wedding",
//       "Explicit"
//     ]
//   }
//
// A path is present only while its list is non-empty. Entries are written
// and returned in no promised order. When a key repeats in the file, the
// later value counts.
//
// Every change is a read-modify-write under the store's lock, written
// atomically (store_file.h): concurrent changes of different paths all
// survive, and a reader never sees a half-written file.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

// One store entry as the tag commands return it.
struct FileTags {
  std::string file_path;
  std::vector<std::string> tags;
};
VELMARIS_RECORD(FileTags, file_path, tags);

}  // namespace velmaris

namespace velmaris::profiles {

// File path -> its tags.
using TagMap = std::map<std::string, std::vector<std::string>>;

// The `tags` folder of the data folder, which holds the store. Creates
// nothing.
std::filesystem::path file_tags_folder();

// The store file in file_tags_folder(). Creates that folder and its parents
// first, ignoring any failure (the write that follows reports it).
std::filesystem::path file_tags_path();

// The store at `store`. Never fails: a missing, unreadable or malformed file
// (not UTF-8, not one JSON object of string arrays, trailing text) reads as
// the empty map.
TagMap load_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store);

// Replaces the store's content with `tags` in the layout above, atomically.
// Fails with "Write error: {}" (the OS text); the old file is then intact.
[[nodiscard]] Status save_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store,
                                    const TagMap& tags);

// Replaces the tags of `file_path` with `tags` (no merging, trimming or
// deduplication); an empty list removes the path. Writes the store also when
// nothing changed (a missing store is created, `{}` when empty).
// Never replaces a store it cannot read, and then changes nothing:
//   "Read error: {}"   the store exists but cannot be read (the OS text)
//   "JSON error: {}"   the store is not a valid tag store (the reader's text)
//   "Write error: {}"  the new store cannot be written (the OS text)
[[nodiscard]] Status set_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store,
                                   const std::string& file_path, std::vector<std::string> tags);

// The tags stored under exactly `file_path`; empty when it has none.
std::vector<std::string> get_file_tags(fs::FileSystem& file_system, const std::filesystem::path& store,
                                       const std::string& file_path);

// Every entry of which at least one tag contains `tag` as a substring, both
// lower-cased by the full Unicode mapping (final sigma included); `tag` is not
// trimmed, so the empty text finds every entry. Each entry comes with its
// whole stored list.
std::vector<FileTags> search_by_tag(fs::FileSystem& file_system, const std::filesystem::path& store,
                                    std::string_view tag);

// The whole store, one record per tagged file.
std::vector<FileTags> get_all_tags(fs::FileSystem& file_system, const std::filesystem::path& store);

}  // namespace velmaris::profiles
