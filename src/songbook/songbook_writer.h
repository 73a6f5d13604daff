#pragma once

// generate_songbook: the karaoke songbook of one scan written as an HTML
// page (songbook_page.h) to a path of the user's choice or to the desktop
// folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"
#include "songbook/songbook_page.h"

namespace velmaris {

struct SongbookResult {
  std::string output_path;
  std::uint64_t total_songs = 0;
  std::uint64_t total_artists = 0;
  std::uint64_t duplicates_removed = 0;
};
VELMARIS_RECORD(SongbookResult, output_path, total_songs, total_artists, duplicates_removed);

}  // namespace velmaris

namespace velmaris::songbook {

struct SongbookRequest {
  std::string scan_id;
  std::string drive_name;
  SongbookBranding branding;
  std::string output_path;  // empty: the desktop folder
};

// "{name}_Karaoke_Songbook.html", where every character of the drive name
// other than a letter or digit (of any script), "_" and "-" becomes "_", one
// for one: a "/" or "." of a drive name can never lead out of the folder.
std::string songbook_file_name(std::string_view drive_name);

// Where the songbook goes: `output_path` itself when it is not empty (the
// whole path, whatever its extension), else songbook_file_name(drive_name) in
// desktop_dir(), which is created when missing (its failure is the OS text).
[[nodiscard]] Result<std::filesystem::path> songbook_output_path(const SongbookRequest& request,
                                                                 fs::FileSystem& file_system);

// write_songbook_html: reads the scan's karaoke rows of the drive's profile
// database (SongbookBuilder gives the entries of filename order from rows in
// any order), builds the entries,
// renders the page and writes it to songbook_output_path(request). Returns
// the written path as text (invalid UTF-8 replaced by U+FFFD) with the
// counts.
//
// A scan id without karaoke rows, or one that names no scan, gives a page
// without songs. No folder of `output_path` is ever created; the desktop
// folder is, when missing and no path is given. An existing regular file at the path is replaced
// atomically: the page goes to a temporary file beside it, renamed over it,
// so a failed write leaves the earlier file whole. Anything else at the path
// (a folder, a symbolic link, a FIFO, a device) is left alone.
//
// Fails with, in the order of the steps:
//   open_profile_db's texts, unchanged
//   "Query error: {}"               the query cannot be prepared or bound
//   "Row error: {}"                 a row cannot be read (or a step fails)
//   "Failed to write songbook: {}"  the OS text (no such folder, no
//                                   permission, a full disk), or
//                                   "Not a regular file: {path}"
[[nodiscard]] Result<SongbookResult> write_songbook_html(const SongbookRequest& request, fs::FileSystem& file_system);

}  // namespace velmaris::songbook
