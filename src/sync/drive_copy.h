#pragma once

// Clone and merge: folder trees copied file by file (no rsync, no profile
// database). Both run to the end, never stop at one failed file, and return
// counts, the first kCopyErrorsKept item errors and the time taken.
//
// Every copy goes through copy_file_replacing (core/fs/copy_file_into_place.h):
// the file a link leads to is copied, with its permission bits and its access
// and modification times, to a hidden temporary name and renamed into place,
// replacing only a regular file; a FIFO, device or socket fails its copy with
// "Invalid argument (os error 22)" instead of blocking or never ending. Each
// destination folder gets the times of the folder copied into it once its
// contents are written, as `cp -a` does, so that rsync finds a fresh clone
// current (left-out names aside). Times that the destination's file system
// refuses are left as they are. The destination's file system is synced once
// when the whole call is done.
//
// Both run as a LeftoverSweep (core/fs/temporary_files.h): the leftovers of
// a copy or move that was killed (hidden ".NAME.velmaris-tmp-…" files and
// folders of our own) are removed from each destination folder the walk
// comes to, once per call.
//
// Left out by name, without being counted: for the clone a file whose name
// begins with "." or is exactly "desktop.ini" or "Thumbs.db"; for the merge
// a name beginning with "." only. Names are compared as text (invalid UTF-8
// replaced). Folders are never left out by name, except our own temporary
// ones: every entry below a source whose name has the exact form of ours
// (fs::is_temporary_name: what a killed copy or move leaves behind), a
// folder with everything in it, is left out of both, uncounted.
//
// Overlaps: a source and its destination that overlap are refused before
// anything is made or copied (destination_inside_source.h, judged on real
// paths and by device and inode): a destination inside a source (or equal
// to it) fails the call with "The destination lies inside the source:
// {destination}"; a source inside the destination fails the clone with "The
// source lies inside the destination: {source}" and is that source's error
// line in a merge (the other sources go on). The walk itself never enters a
// folder that is the destination or one of the folders it has made or
// written into, the source root or a folder holding it, or a folder on its
// current way down, whether a link or a folder mounted a second time leads
// there (compared by device and inode): the clone reports it as "Cannot
// read {path}: Too many levels of symbolic links (os error 40)", the merge
// skips it silently as it skips folders it cannot list.
//
// Links in the destination: below the destination folder (which may itself
// be a link) no link is written through. Each destination folder is looked
// at without following links as the walk comes to it, and made there when
// missing; where a symbolic link stands in its place, the link is left as
// it is and nothing goes below it: the files that would have gone there
// are counted in `files_failed` with one error line for the link,
// "{relative path of the first of them}: the destination holds a link at
// {link's path}". A link in place of a file fails that file's copy with
// "File exists (os error 17)" and is left as it is (copy_file_replacing),
// unless the skip rules pass that file over first.
// A race remains: the copies go into a folder by its path, so a folder
// swapped for a link by another process after the walk looked at it would
// be followed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"

namespace velmaris {

struct CloneResult {
  std::string source_path;       // as given
  std::string destination_path;  // as given
  std::uint64_t files_copied = 0;
  std::uint64_t bytes_copied = 0;
  std::uint64_t files_skipped = 0;  // the destination file existed (skipExisting)
  std::uint64_t files_failed = 0;
  std::vector<std::string> errors;  // the first kCopyErrorsKept, in order
  std::uint64_t duration_ms = 0;
};
VELMARIS_RECORD(CloneResult, source_path, destination_path, files_copied, bytes_copied, files_skipped, files_failed,
                errors, duration_ms);

struct MergeResult {
  std::uint64_t files_copied = 0;
  std::uint64_t files_skipped = 0;  // name already taken (skipDuplicates)
  std::uint64_t files_failed = 0;
  std::uint64_t bytes_copied = 0;
  std::vector<std::string> errors;
  std::uint64_t duration_ms = 0;
};
VELMARIS_RECORD(MergeResult, files_copied, files_skipped, files_failed, bytes_copied, errors, duration_ms);

}  // namespace velmaris

namespace velmaris::sync {

inline constexpr std::size_t kCopyErrorsKept = 50;

// Copies the tree of `source` into `destination` (created with its missing
// parents when it cannot be examined), keeping the folder structure. With
// `skip_existing` a file whose destination exists (whatever its size) is
// counted as skipped and not copied; otherwise a regular file there is
// replaced.
//
// Fails with "Source not found: {source}" (its metadata cannot be read,
// links followed), "The destination lies inside the source: {destination}",
// "The source lies inside the destination: {source}" or "Cannot create
// destination: {}" (the OS text). Item errors: "Cannot read {folder}: {}"
// for a folder that cannot be listed (a source that is a file gives one),
// "{relative path}: {}" for a failed copy, "{relative path}: the
// destination holds a link at {link}" for the files below a link.
[[nodiscard]] Result<CloneResult> clone_drive(fs::FileSystem& file_system, std::string_view source,
                                              std::string_view destination, bool skip_existing);

// Copies the trees of `sources`, one after the other, into `destination`,
// keeping each one's folder structure. Without `skip_duplicates` a later
// file at the same relative path replaces the earlier one. With it, a file
// is skipped (and counted) when its name, lower-cased by full Unicode rules,
// was copied before in this call or is taken at the destination's top level
// (a file or a folder), or when its destination path exists already.
//
// Fails with "The destination lies inside the source: {destination}" (inside
// any of the sources) or "Cannot create destination: {}". Item errors, the
// other sources going on: "Source not found: {source}" for a source that
// cannot be examined, "The source lies inside the destination: {source}";
// "{file name}: {}" for a failed copy, "{relative path}: the destination
// holds a link at {link}" for the files below a link. Folders that cannot
// be listed are skipped without a word.
[[nodiscard]] Result<MergeResult> merge_drives(fs::FileSystem& file_system, const std::vector<std::string>& sources,
                                               std::string_view destination, bool skip_duplicates);

}  // namespace velmaris::sync
