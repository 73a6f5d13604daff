#pragma once

// One folder, one spelling: where the organisation tools would make a folder
// whose name differs only in letter case from one that is already there,
// they use the existing one instead (on a volume that tells case apart, two
// such folders are the letter-case collision the analysis warns about).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/fs/file_system.h"

namespace velmaris::organize {

// `folder` as the drive already spells it, judged by a listing of its
// parent:
//   - `folder` itself when the parent lists its last name (anything: a
//     folder, a file, a link);
//   - else, when the parent holds folders (lstat: a link is never taken)
//     whose names equal its last name ignoring letter case (full Unicode
//     lower case), the parent joined with the first of those names in byte
//     order: ("/D/Music Videos" beside "/D/music videos") → "/D/music videos".
//     On a volume that ignores letter case (exFAT, FAT) this is the spelling
//     the folder is stored under, though "/D/Music Videos" reaches it too;
//   - else `folder` unchanged, also when the parent cannot be listed.
// Reads only.
std::string existing_folder_spelling(fs::FileSystem& file_system, std::string_view folder);

// The same answers for a run that makes many folders below few parents (a
// folder template): each parent is listed once, the first time a folder is
// asked for below it, and a folder answered as asked because it is not there
// (nor a twin of it) is taken as one the run makes, so that a later name
// differing only in letter case joins it. Reads only; the caller makes the
// folders. Not thread-safe.
class FolderSpeller {
 public:
  // REQUIRES: `file_system` outlives the speller.
  explicit FolderSpeller(fs::FileSystem& file_system) : file_system_(file_system) {}

  std::string spelt(std::string_view folder);

 private:
  struct Listing {
    std::unordered_set<std::string> names;  // every name listed, as spelt
    // The lower-cased name of each folder listed, or answered as made by
    // the run, with its spelling.
    std::unordered_map<std::string, std::string> folders;
  };
  static Listing listing_of(fs::FileSystem& file_system, const std::string& parent);
  // The spelling `listing` gives `name` (lower-cased: `lower`); none when it
  // holds neither the name nor a folder twin of it.
  static std::optional<std::string> listed_spelling(const Listing& listing, std::string_view name,
                                                    const std::string& lower);

  fs::FileSystem& file_system_;
  // Per parent, as spelt in the folders asked for.
  std::unordered_map<std::string, Listing> parents_;
};

}  // namespace velmaris::organize
