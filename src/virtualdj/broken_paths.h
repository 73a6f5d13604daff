#pragma once

// How many entries of a drive's VirtualDJ database point to files that are
// gone, by folder. Only reads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct FolderCount {
  std::string folder;  // folder_key of the missing files
  std::uint64_t count = 0;
};
VELMARIS_RECORD(FolderCount, folder, count);

struct BrokenPathsReport {
  std::uint64_t total_entries = 0;  // non-empty FilePath values, one per line that has one
  std::uint64_t broken_count = 0;
  std::uint64_t ok_count = 0;                 // ok_count + broken_count == total_entries
  std::vector<FolderCount> broken_by_folder;  // highest count first; equal counts in order of first sight
};
VELMARIS_RECORD(BrokenPathsReport, total_entries, broken_count, ok_count, broken_by_folder);

}  // namespace velmaris

namespace velmaris::virtualdj {

// Finds the database (find_virtualdj_database), reads it once, in pieces
// (DatabaseReader), and tests, in file order, the decoded FilePath
// value of every line that has a non-empty one: one existence test per value
// (anything at the path, symbolic links followed), a path in the drive's
// /Volumes form tested under `drive_path` (DrivePathForms). A missing file
// counts under its folder_key. Fails with the texts of those two functions;
// an entry is never an error.
[[nodiscard]] Result<BrokenPathsReport> scan_virtualdj_broken_paths(
    fs::FileSystem& file_system, std::string_view drive_path, const std::optional<std::filesystem::path>& user_folder);

}  // namespace velmaris::virtualdj
