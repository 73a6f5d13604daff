#pragma once

// The walk's file system on the operating system: folders are listed with
// getdents64 on an open descriptor, entries examined with
// fstatat(AT_SYMLINK_NOFOLLOW) and folders opened with openat(O_NOFOLLOW)
// relative to their parent, so that the walk builds no full path per file
// and never follows a link below the root.
//
// A folder whose path would be PATH_MAX bytes or longer is not opened
// (ENAMETOOLONG): such a path could not be used by anything that acts on
// what the walk records, it bounds the depth of a walk through a file system
// that loops into itself, and a folder whose handle was given back is
// reopened by its path. (walk_drive stops there itself, with a warning.)
// Failures are reported as the OS text, e.g. "Permission denied (os error
// 13)".

#include <vector>

#include "scanner/walker/walk_file_system.h"

namespace velmaris::scanner {

class RealWalkFileSystem final : public WalkFileSystem {
 public:
  RealWalkFileSystem();
  RealWalkFileSystem(const RealWalkFileSystem&) = delete;
  RealWalkFileSystem& operator=(const RealWalkFileSystem&) = delete;

  Result<EntryStatus> stat_path(const std::string& path) override;
  Result<std::unique_ptr<WalkFolder>> open_folder(const std::string& path) override;

 private:
  friend class RealWalkFolder;
  std::vector<char> listing_buffer_;  // shared by the folders of one walk
};

}  // namespace velmaris::scanner
