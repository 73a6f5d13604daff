#pragma once

// The cleanup wizard's survey of a drive (or any folder), read directly from
// the file system: totals and free space, junk, loose files in the root,
// questionable top-level folders, outdated formats, and the speed test when
// asked. It reads only (the speed test aside, which writes and removes its
// own file) and opens no profile database.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "drivehealth/drive_system.h"
#include "organize/wizard/wizard_records.h"

namespace velmaris::organize {

// What the survey reads beyond the walks: the file system, statvfs, and the
// speed test (drivehealth::run_speed_test in the application).
struct SurveySeams {
  fs::FileSystem& file_system;
  const drivehealth::DriveSystem& drive_system;
  std::function<SpeedTestResult(std::string_view drive_path)> speed_test;
};

// The survey of `drive_path`:
//   - totals: count_files_and_bytes with depth 3;
//   - free space: statvfs of the path, f_bavail × f_frsize in whole KiB (what
//     `df -k` shows as available), 0 when it cannot be read;
//   - junk: root entries named like system junk (their dir_size), root files
//     that are partial downloads (their size), empty folders with depth 2;
//   - loose files: the root's regular files not beginning with "."; the
//     audio half of an MP3+G pair (karaoke_pairs.h) is suggested its .cdg's
//     folder;
//   - folder issues over the root's folders not beginning with "$" or ".":
//     similar names (groups in keyword order), stale, not DJ content,
//     misspellings (only where the fix changes the name: typo_suggestion),
//     and tiny folders: no sub-folder, and one or two direct regular files
//     that are not system junk (is_junk_file_name);
//   - a folder that holds a VirtualDJ database at any depth (dir_contents:
//     the file VirtualDJ reads, were that folder at a drive's root) is never
//     offered for the trash: it is left out of the system junk, the empty
//     folders and the stale, non-DJ and tiny folders, whatever its name;
//   - outdated formats: count_extensions with depth 4;
//   - the speed test when `include_speed_test`, else null;
//   - whether undo is offered: the drive's undo manifest holds an entry not
//     yet undone, or it is there but cannot be read (not a regular file, too
//     large, unreadable or malformed: the undo then says so).
// No walk enters a link to a folder, and such a link is not a folder of the
// root (see drive_walks.h). Each folder reported under several headings is
// sized once. Fails only
// for a drive path in the wizard's trash (check_drive_not_trash's text), and
// when the path's metadata cannot be read: "Drive not found: {path}", or, on
// the second look, "Cannot read drive: {OS text}". A path that is a file
// gives zero totals and empty lists.
Result<WizardScanResult> scan_for_cleanup(std::string_view drive_path, bool include_speed_test,
                                          const SurveySeams& seams);

// The paths of the files below `drive_path` (depth 4, as count_extensions
// walks) whose lower-cased extension equals the lower-cased `extension`,
// sorted in byte order. Fails with "Drive path not found: {path}" when the
// path's metadata cannot be read.
Result<std::vector<std::string>> list_format_files(fs::FileSystem& file_system, std::string_view drive_path,
                                                   std::string_view extension);

}  // namespace velmaris::organize
