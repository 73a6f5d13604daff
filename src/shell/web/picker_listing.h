#pragma once

// What the in-page file picker of velmaris-web sees of the server's file
// system: the entries of one folder and the places to start from, and the one
// change it can make, a new empty folder (as the desktop's own folder and save
// dialogs offer). The picker is the browser host's form of the native open
// and save dialogs; it never opens a file, and never replaces or removes
// anything.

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

// Makes the empty folder `name` inside the folder `parent` (one mkdir, mode
// 0777 before the umask) and returns its path: `parent` made lexically normal,
// then `name`. Never replaces anything: a name that is taken (by a file, a
// folder or a link, even a dangling one) fails. `name` must be one path
// component of text, taken exactly as given. Fails with:
//   "Enter a name for the new folder"                   an empty name
//   "\"{name}\" cannot be a folder name"                 "." or ".."
//   "A folder name cannot contain \"/\""                 a name with "/"
//   "A folder name cannot contain a NUL character"      a name with a NUL byte
//   "A folder name must be valid text"                  a name that is not UTF-8
//   "Not an absolute path"                              a parent without a leading "/"
//   "A file or folder named \"{name}\" already exists"   EEXIST
//   the system's description otherwise ("No such file or directory",
//   "Not a directory", "Permission denied", "Read-only file system", ...).
Result<std::string> make_picker_folder(fs::FileSystem& file_system, std::string_view parent, std::string_view name);

// {"path": …}
std::string picker_folder_json(std::string_view path);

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
