#pragma once

// Where the organisation tools may act on a user's files: strictly below the
// drive (or folder) a command was given, never the drive itself. Every path
// that comes from outside (arguments, reorganisation plans, the drive's undo
// manifest) is checked here before anything touches it, and every name given
// for a new file or folder must be one path component.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/fs/file_system.h"
#include "core/result.h"

namespace velmaris::organize {

// One command's bounds: it remembers, for the length of the call, which
// folders it found inside the drive, so that a phase of many moves resolves
// each source and destination folder once. Not for use by two threads.
class DriveBounds {
 public:
  // Resolves `drive_path` (realpath) once. A drive path that cannot be
  // resolved (gone, unreadable) bounds nothing: every item lies outside it.
  // REQUIRES: `file_system` outlives this object.
  DriveBounds(fs::FileSystem& file_system, std::string_view drive_path);

  // Ok when `item` lies strictly below the drive twice over:
  //   - by its text, component by component after lexical normalisation
  //     (never a text prefix; a path that still climbs with ".." lies below
  //     nothing), and
  //   - on disk: the deepest folder above `item` that exists, resolved
  //     through every symbolic link and "..", is the resolved drive or lies
  //     below it.
  // The item's own last component is not followed: the actions rename an
  // item, so a link is moved, never what it leads to. A path that does not
  // exist yet (a destination) is judged by its deepest existing folder, as
  // folders made later cannot be links; a ".." below a missing folder lies
  // outside (once the folder is made, ".." would lead where the text does
  // not say).
  // The item's last component (trailing "/"s aside) must be a name: an
  // item ending in "." or ".." would be the folder above it or the one above
  // that (through a link, the drive itself or what holds it), so it is
  // refused, whatever it leads to.
  // Fails (texts with invalid UTF-8 replaced) with:
  //   "Outside the drive: {item}"   below nothing, or not on disk;
  //   "Not a plain name: {item}"    below the drive by its text, but its
  //                                 last component is "." or "..";
  //   "Path too long: {item}"       the item is PATH_MAX bytes or more, or
  //                                 its folder cannot be resolved for length
  //                                 (ENAMETOOLONG: a component over NAME_MAX,
  //                                 or links that resolve too long).
  Status check(std::string_view item) const;

  // check() for a path recorded through any spelling of the drive (the
  // drive's undo manifest: a link to the drive, the path a link leads to,
  // another ".." or trailing "/"). An item whose text lies below the drive
  // path as given is judged by check(); any other item must be absolute, its
  // last component a name, and on disk the deepest folder above it that
  // exists, resolved through every link and "..", must be the resolved drive
  // or lie below it. Fails with check()'s texts ("Outside the drive: {item}"
  // for a relative item, one with a NUL byte, or one whose folder leads
  // elsewhere).
  Status check_any_spelling(std::string_view item) const;

  // check_any_spelling(), and then the path to act on `item` by: the deepest
  // folder above it that exists, resolved, then the folders below that one
  // which do not exist yet, then the item's last component, that folder
  // judged again as it resolved. An action by this path goes through no
  // link outside the drive (a link another process may turn meanwhile, or
  // one the system points anew, as /proc/self/fd/N), so it acts where the
  // item was judged. Fails as check_any_spelling.
  Result<std::filesystem::path> resolve_any_spelling(std::string_view item) const;

  // Ok when `folder` passes check() and what it leads to, resolved whole
  // (its own link too), lies strictly below the resolved drive: for a folder
  // whose entries are acted on. Fails as check() does.
  Status check_contents(std::string_view folder) const;

  // The drive path as given, and the drive resolved (none when it could not
  // be resolved).
  const std::filesystem::path& drive() const { return drive_; }
  const std::optional<std::filesystem::path>& real_drive() const { return real_drive_; }

  // What the folder of an item was found to be.
  enum class Verdict { kInside, kOutside, kTooLong };

  // Forgets the folders found so far. To be called after an action that
  // may have put a link or folder where the remembered answers were found
  // (any move of something that is not a regular file): a folder missing a
  // moment ago, judged by the one above it, may now be a link leading out.
  void forget() const { folders_.clear(); }

  // Whether `error` is one of the texts check(), check_contents() and
  // check_plain_name() fail with, which callers pass on as they stand,
  // naming the item.
  static bool is_outside_error(std::string_view error);

 private:
  // The checks after the text's: the last component a name, the length,
  // and where the item's folder leads. REQUIRES: real_drive_.
  Status check_on_disk(std::string_view item, const std::filesystem::path& item_path) const;
  Verdict folder_verdict(const std::filesystem::path& folder) const;
  fs::FsResult<std::filesystem::path> resolved_existing(std::filesystem::path folder) const;

  fs::FileSystem& file_system_;
  std::filesystem::path drive_;
  std::optional<std::filesystem::path> real_drive_;
  mutable std::unordered_map<std::string, Verdict> folders_;  // folder text → where it leads
};

// Ok when `name` names one entry of a folder (text::is_plain_name); else
// "Not a plain name: {name}" (invalid UTF-8 replaced).
Status check_plain_name(std::string_view name);

// Whether `candidate` lies strictly below `base`, compared component by
// component after lexical normalisation; a normalised path that still climbs
// (".." left) lies below nothing.
bool lies_below(const std::filesystem::path& base, const std::filesystem::path& candidate);

}  // namespace velmaris::organize
