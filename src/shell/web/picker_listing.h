#pragma once

// What the in-page file picker of velmaris-web sees of the server's file
// system: the entries of one folder and the places to start from. The picker
// is the browser host's form of the native open and save dialogs; it only
// reads (names and types), never opens a file or changes anything.

#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::shell::web {

struct PickerEntry {
  std::string name;     // as UTF-8 text; a name that is not UTF-8 with U+FFFD in place of its bad bytes
  bool folder = false;  // a folder, or a symlink to one
  bool usable = true;   // false for a name that is not UTF-8: no command could be given its path
};

struct PickerListing {
  std::string path;  // the folder listed, made lexically normal ("/a/b/../c/" lists "/a/c")
  std::vector<PickerEntry> entries;
};

// The entries of the folder `path`, folders first, each group in the byte
// order of the names; names beginning with "." only when `show_hidden`.
// Fails with the system's description alone: "Not a directory" for a file,
// "No such file or directory", "Permission denied"; and with "Not an absolute
// path" for a path that does not begin with "/".
Result<PickerListing> list_picker_folder(fs::FileSystem& file_system, std::string_view path, bool show_hidden);

// {"path": …, "entries": [{"name": …, "folder": …, "usable": …}, …]}
std::string picker_listing_json(const PickerListing& listing);

struct PickerPlaces {
  std::string home;                  // home_dir()
  std::vector<std::string> volumes;  // the volume roots that exist as folders
};

// Where the picker offers to start: HOME and the roots under which external
// volumes are mounted ("/Volumes", "/media", "/run/media", "/mnt"), those
// that are folders.
PickerPlaces picker_places(fs::FileSystem& file_system);

// {"home": …, "volumes": […]}
std::string picker_places_json(const PickerPlaces& places);

}  // namespace velmaris::shell::web
