#pragma once

// The organisation analysis of one scan, as it travels to the page and back
// (the page hands it whole to the report). Every field is required when read
// back; `confidence` is written as null when it is not finite and read from
// any JSON number. Where an object repeats a key, the last value counts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/json/record.h"

namespace velmaris {

// A path found for one junk category, or a one-line summary standing for
// files not listed (then file_count and size_bytes are 0).
struct CleanupItem {
  std::string path;
  std::uint64_t file_count = 0;
  std::uint64_t size_bytes = 0;
};
VELMARIS_RECORD(CleanupItem, path, file_count, size_bytes);

struct CleanupTarget {
  std::string category;
  std::string description;
  std::vector<CleanupItem> items;
  std::uint64_t total_files = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(CleanupTarget, category, description, items, total_files, total_bytes);

// A folder holding nothing but a few junk files; depth 0 is the drive's root.
struct EmptyFolder {
  std::string path;
  std::uint32_t depth = 0;
};
VELMARIS_RECORD(EmptyFolder, path, depth);

// A folder with the files directly in it.
struct FolderInfo {
  std::string path;
  std::string folder_name;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(FolderInfo, path, folder_name, file_count, total_bytes);

struct DuplicateFolderGroup {
  std::string canonical_name;
  std::string description;
  std::vector<FolderInfo> folders;
};
VELMARIS_RECORD(DuplicateFolderGroup, canonical_name, description, folders);

struct ScatteredFile {
  std::string path;
  std::string filename;
  std::string media_type;
  std::uint64_t size_bytes = 0;
  std::string folder;  // the top-level folder the file lies in
};
VELMARIS_RECORD(ScatteredFile, path, filename, media_type, size_bytes, folder);

struct ScatteredGroup {
  std::string category;
  std::string description;
  std::vector<std::string> expected_locations;
  std::vector<ScatteredFile> scattered_files;  // the first ones only
  std::uint64_t total_files = 0;               // all of them
};
VELMARIS_RECORD(ScatteredGroup, category, description, expected_locations, scattered_files, total_files);

struct SuspiciousFolder {
  std::string path;
  std::string folder_name;
  std::string reason;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(SuspiciousFolder, path, folder_name, reason, file_count, total_bytes);

struct CaseCollision {
  std::vector<std::string> folders;
  std::string normalized_name;
  std::string warning;
};
VELMARIS_RECORD(CaseCollision, folders, normalized_name, warning);

struct MislabeledFolder {
  std::string path;
  std::string folder_name;
  std::string expected_type;
  std::map<std::string, std::uint64_t> actual_breakdown;  // media type → files
  std::uint64_t total_files = 0;
  std::string mismatch_description;
};
VELMARIS_RECORD(MislabeledFolder, path, folder_name, expected_type, actual_breakdown, total_files,
                mismatch_description);

struct MetadataFolderGroup {
  std::string folder;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(MetadataFolderGroup, folder, file_count, total_bytes);

// The AppleDouble ("._") files found on the drive.
struct MetadataJunk {
  std::uint64_t total_files = 0;
  std::uint64_t total_bytes = 0;
  std::vector<MetadataFolderGroup> by_folder;
};
VELMARIS_RECORD(MetadataJunk, total_files, total_bytes, by_folder);

struct MisspelledFolder {
  std::string path;
  std::string current_name;
  std::string suggested_name;
  double confidence = 0;  // 0 to 1
};
VELMARIS_RECORD(MisspelledFolder, path, current_name, suggested_name, confidence);

struct SplitDjFile {
  std::string filename;
  std::string path;
  std::string folder;  // the parent folder, relative to the drive's path
  std::string variant;
};
VELMARIS_RECORD(SplitDjFile, filename, path, folder, variant);

struct SplitDjSet {
  std::string base_song;
  std::vector<SplitDjFile> files;
  std::uint64_t folder_count = 0;
};
VELMARIS_RECORD(SplitDjSet, base_song, files, folder_count);

struct OrganizeAnalysis {
  std::string drive_name;
  std::string scan_id;
  std::vector<CleanupTarget> cleanup_targets;
  std::uint64_t cleanup_total_files = 0;
  std::uint64_t cleanup_total_bytes = 0;
  std::vector<EmptyFolder> empty_folders;
  std::vector<DuplicateFolderGroup> duplicate_folders;
  std::vector<ScatteredGroup> scattered_content;
  std::vector<SuspiciousFolder> suspicious_folders;
  std::vector<CaseCollision> case_collisions;
  std::vector<MislabeledFolder> mislabeled_folders;
  MetadataJunk metadata_junk;
  std::vector<MisspelledFolder> misspelled_folders;
  std::vector<SplitDjSet> split_dj_sets;
};
VELMARIS_RECORD(OrganizeAnalysis, drive_name, scan_id, cleanup_targets, cleanup_total_files, cleanup_total_bytes,
                empty_folders, duplicate_folders, scattered_content, suspicious_folders, case_collisions,
                mislabeled_folders, metadata_junk, misspelled_folders, split_dj_sets);

}  // namespace velmaris
