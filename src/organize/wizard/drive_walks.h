#pragma once

// The cleanup wizard's walks over a drive: counting, sizing, finding empty
// folders and files by extension. They only read, through the FileSystem
// interface, and never fail: an unreadable folder contributes nothing, an
// entry whose metadata cannot be read is skipped, an unreadable size counts
// as 0.
//
// No walk enters a symbolic link to a folder: such a link is neither a file
// nor a folder to it (what it leads to may lie anywhere, off the drive too),
// and dir_size of a link is 0. A link to a file is followed and counts as
// that file. The other walks list the folder they are given even when its
// path is a link (a drive path may be one). Within one call each folder is
// entered at most once, recognised by its (device, inode); the starting
// folder counts as entered.
//
// Depth counts the folder levels listed: depth 1 lists only the given folder,
// depth 2 also its sub-folders, and so on; depth 0 does nothing. Listings are
// taken in the order the operating system gives, unsorted.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fs/file_system.h"

namespace velmaris::organize {

// Adds the regular files of `folder` and of its sub-folders down to `depth`
// levels to `files` (one each) and `bytes` (their sizes). Hidden files count;
// a sub-folder whose name begins with "." or is "System Volume Information"
// or "$RECYCLE.BIN" is not entered.
void count_files_and_bytes(fs::FileSystem& file_system, const fs::path& folder, std::uint64_t& files,
                           std::uint64_t& bytes, int depth);

// The sum of the sizes of all regular files below `folder`, at any depth,
// hidden ones included. 0 for anything that cannot be listed (a file too)
// and for a link.
std::uint64_t dir_size(fs::FileSystem& file_system, const fs::path& folder);

// The number of the files dir_size adds up: the regular files below
// `folder`, at any depth, hidden ones included. 0 as dir_size gives 0.
std::uint64_t dir_file_count(fs::FileSystem& file_system, const fs::path& folder);

// What one dir_size walk finds below a folder.
struct DirContents {
  std::uint64_t bytes = 0;  // dir_size
  // One of the regular files the walk meets (links to files followed) is a
  // VirtualDJ database: one that virtualdj::is_virtualdj_database names in
  // its folder (the folder given may be that folder itself).
  bool holds_virtualdj_database = false;
};

// dir_size and the database search of one walk. Nothing for a link.
DirContents dir_contents(fs::FileSystem& file_system, const fs::path& folder);

// dir_contents that remembers each folder's answer, by (device, inode), for
// as long as the object lives (one survey or action): a folder reported under
// several headings is walked once. Not thread-safe.
class DirSizes {
 public:
  explicit DirSizes(fs::FileSystem& file_system) : file_system_(file_system) {}
  std::uint64_t of(const fs::path& folder);  // contents(folder).bytes
  DirContents contents(const fs::path& folder);

 private:
  fs::FileSystem& file_system_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, DirContents> contents_;
};

// Appends the paths (`folder` joined with the names, as text with invalid
// UTF-8 replaced) of the empty folders below `folder`, down to `depth`
// levels: a sub-folder whose name does not begin with "." and that has no
// visible entry is appended, unless its hidden entries hold a VirtualDJ
// database (dir_contents); one with a visible entry is entered; one that
// cannot be listed is neither (it is not known to be empty). Walk order: each
// folder's children in listing order, a child's empty folders before its
// next sibling.
void find_empty_folders(fs::FileSystem& file_system, const fs::path& folder, std::vector<std::string>& out, int depth);

// Whether `folder` holds an entry whose name does not begin with ".".
// Fails with the listing's error.
fs::FsResult<bool> has_visible_entries(fs::FileSystem& file_system, const fs::path& folder);

struct ExtensionTotal {
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;

  friend bool operator==(const ExtensionTotal&, const ExtensionTotal&) = default;
};
using ExtensionTotals = std::map<std::string, ExtensionTotal>;

// The Unicode lower case of `text` (invalid UTF-8 replaced first).
std::string lower_text(std::string_view text);

// A file name's extension, lower-cased: the text after its last "."; the
// empty text for a name with no "." after its first character (".bashrc",
// "README").
std::string lower_extension(std::string_view file_name);

// Adds each regular file of `folder` and of its sub-folders down to `depth`
// levels to its extension's total (lower_extension). Sub-folders whose name
// begins with "." or "$" are not entered. With `only` given, files of other
// extensions are not counted (nor looked at, where the listing tells a
// regular file).
void count_extensions(fs::FileSystem& file_system, const fs::path& folder, ExtensionTotals& totals, int depth,
                      std::span<const std::string_view> only = {});

// Appends the path (as text) of each regular file whose lower_extension is
// exactly `extension`, walking as count_extensions does.
void find_files_by_extension(fs::FileSystem& file_system, const fs::path& folder, std::string_view extension,
                             std::vector<std::string>& out, int depth);

}  // namespace velmaris::organize
