#pragma once

// Sync packages: the files one drive's scan holds and another drive's scan
// lacks (by file name), copied flat into a folder the user chooses, with a
// text manifest, so that they can be carried to the other drive by hand.
//
// SYNC_MANIFEST.txt, UTF-8 with "\n" line ends:
//   Velmaris Sync Package
//   Source: {source drive name}
//   Target: {target drive name}
//   Files: {files copied}
//   Date: {UTC "%Y-%m-%d %H:%M:%S"}
//   ---
//   {name in the package}\t{media_type}\t{size_bytes as scanned}   one per copied file
// The file lines are joined with "\n", the last without one; with no file
// copied the manifest ends with "---\n".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/fs/file_system.h"
#include "core/json/record.h"
#include "core/result.h"
#include "sync/drive_copy.h"  // kCopyErrorsKept

namespace velmaris {

struct PackageFile {
  std::string filename;
  std::string path;  // as the scan recorded it
  std::uint64_t size_bytes = 0;
  std::string media_type;
};
VELMARIS_RECORD(PackageFile, filename, path, size_bytes, media_type);

struct SyncPackagePreview {
  std::string source_drive;
  std::string target_drive;
  std::uint64_t files_to_copy = 0;  // all missing files
  std::uint64_t total_bytes = 0;    // over all missing files
  std::string total_display;        // format_package_size(total_bytes)
  std::vector<PackageFile> files;   // the first kPackagePreviewFiles by path
  // Files of the source the target lacks that are left out of the package
  // because the scan marked them corrupt (counted in no figure above).
  std::uint64_t corrupt_left_out = 0;
};
VELMARIS_RECORD(SyncPackagePreview, source_drive, target_drive, files_to_copy, total_bytes, total_display, files,
                corrupt_left_out);

struct SyncPackageResult {
  std::string output_dir;  // as given
  std::uint64_t files_copied = 0;
  std::uint64_t files_failed = 0;
  std::uint64_t total_bytes_copied = 0;
  std::string manifest_path;           // output_dir joined with SYNC_MANIFEST.txt
  std::uint64_t corrupt_left_out = 0;  // as in the preview: neither copied nor failed
  // "{stored path}: {reason}" for the first kCopyErrorsKept failed files, in
  // copy order (files_failed counts them all).
  std::vector<std::string> errors;
};
VELMARIS_RECORD(SyncPackageResult, output_dir, files_copied, files_failed, total_bytes_copied, manifest_path,
                corrupt_left_out, errors);

}  // namespace velmaris

namespace velmaris::sync {

inline constexpr std::size_t kPackagePreviewFiles = 500;
inline constexpr std::string_view kManifestName = "SYNC_MANIFEST.txt";

// "{:.1} TB" from 2^40 bytes, "{:.1} GB" from 2^30, "{:.1} MB" from 2^20,
// else the whole number of KiB, truncated: "{} KB" (0 KB below 1024 bytes).
std::string format_package_size(std::uint64_t bytes);

struct MissingPackageFiles {
  std::vector<PackageFile> files;      // sorted by path, bytewise and stable
  std::uint64_t corrupt_left_out = 0;  // the missing files marked corrupt, not in `files`
};

// The missing files: the non-corrupt files of the source scan whose name
// (exact bytes) no file of the target scan has, wherever either lies; and the
// number of the source's corrupt files missing the same way. Fails with
// open_profile_db's text, "Query error: {}" (a statement that cannot be
// prepared or bound) or "Row error: {}" (a non-corrupt source row that cannot
// be read, or a failure while stepping through either scan's rows). A target
// row whose name cannot be read is skipped, and so is a corrupt source row
// whose name cannot be read. A row of either scan whose stored path passes
// through a temporary file or folder of ours (fs::passes_through_temporary_name:
// what a killed copy or move left, recorded by an older scan) counts nowhere.
[[nodiscard]] Result<MissingPackageFiles> missing_package_files(std::string_view source_scan_id,
                                                                std::string_view source_drive_name,
                                                                std::string_view target_scan_id,
                                                                std::string_view target_drive_name);

// The preview: counts and total over every missing file, the list cut to
// the first kPackagePreviewFiles. Fails as missing_package_files.
[[nodiscard]] Result<SyncPackagePreview> diff_sync_package(std::string_view source_scan_id,
                                                           std::string_view source_drive_name,
                                                           std::string_view target_scan_id,
                                                           std::string_view target_drive_name);

struct PackageRequest {
  std::string source_scan_id;
  std::string source_drive_name;
  std::string source_drive_path;
  std::string target_scan_id;
  std::string target_drive_name;
  std::string output_path;
};

// Copies every missing file (not only the previewed ones; never one marked
// corrupt, which corrupt_left_out counts), in path order, from
// `source_drive_path` joined with its stored path (an absolute stored path
// stands for itself) into `output_path`, flat, and writes the manifest there
// atomically; then syncs the output's file system once.
//
// Never replaces anything: a file takes the name its stored path ends with
// (the last non-empty component), or the first free name after it by the
// free-name rule when that is taken (by a user's file, an earlier file of
// this build, the manifest's name); the manifest line names it as it lies in
// the package. A stored path without such a name ("", "/", ".", "..") counts
// as failed ("{stored path}: No file name"), as does a file that is missing
// or cannot be copied ("{stored path}: {OS text}", e.g. "No space left on
// device (os error 28)" on a full output drive); the first kCopyErrorsKept
// of these lines are kept in `errors`.
//
// Fails with diff's texts, "Failed to create output dir: {}" (nothing
// copied), "Failed to write manifest: {}" (the copies stay).
[[nodiscard]] Result<SyncPackageResult> build_sync_package(fs::FileSystem& file_system, const Clock& clock,
                                                           const PackageRequest& request);

}  // namespace velmaris::sync
