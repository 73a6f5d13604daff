#pragma once

// The sections of the organisation analysis read from the scan's rows alone:
// cleanup targets, junk-only folders, scattered content and DJ edits split
// over folders. Each works on the rows in query order and is linear or
// n log n in the number of rows. None can fail.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "organize/analysis/organize_analysis.h"
#include "organize/analysis/scan_files.h"

namespace velmaris::organize {

// Whether one of `files` is `path` itself or lies below it: begins with
// `path` followed by "/" (texts compared byte for byte).
bool holds_any_of(std::string_view path, std::span<const std::string> files);

// Up to five categories, in this order, each only when it found something:
// "Windows Artifacts" and "macOS System Files" (junk folders: one item per
// distinct junk root, counting every file whose path begins with it),
// "Windows Junk Files" (desktop.ini and thumbs.db in any ASCII case: the
// first 50 files, then one "... and {n} more" line), "Incomplete Downloads"
// (every .crdownload file) and "macOS .DS_Store Files" (one summary line).
//
// A junk root that is one of `virtualdj_databases` (paths of VirtualDJ
// databases found on disk) or a folder above one is never an item, and its
// files are not counted: trashing it would take the database along.
std::vector<CleanupTarget> cleanup_targets(const ScanFiles& files,
                                           std::span<const std::string> virtualdj_databases = {});

// Folders holding fewer than four files, every one named desktop.ini,
// thumbs.db or .ds_store (ASCII case ignored), by path in byte order. A depth
// below the drive path (a stored path outside it) is given as 0.
std::vector<EmptyFolder> empty_folders(const std::vector<FolderStat>& folders);

// Music videos, karaoke and audio files lying outside the top-level folders
// meant for them, in that group order; each group lists its first 100 files
// and counts all. The halves of an MP3+G pair are karaoke together: listed
// (all or none) and counted with the karaoke files where the track's first
// .cdg comes, never as audio.
std::vector<ScatteredGroup> scattered_content(const ScanFiles& files);

// The DJ-service versions of one song ("song (clean).mp4", "song
// (dirty).mp4") lying in more than one folder: the 100 sets over the most
// folders.
std::vector<SplitDjSet> split_dj_sets(const ScanFiles& files);

// The song and edit tag a DJ-service file's name gives: the base before the
// first edit tag found (trimmed, cut before its last "."), the tag without
// its brackets, or the whole name and "unknown". An empty base means the file
// takes no part.
struct DjEdit {
  std::string base;
  std::string variant;
};
DjEdit dj_edit_of(std::string_view filename);

}  // namespace velmaris::organize
