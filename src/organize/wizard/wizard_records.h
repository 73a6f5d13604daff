#pragma once

// The cleanup wizard's records: the survey's reply (WizardScanResult and its
// parts), the loose file that travels from the survey to the move action and
// back, and the reply of the batch actions. Every path and name in them is
// text with invalid UTF-8 replaced by U+FFFD; every count and size is u64.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.h"
#include "drivehealth/speed_test.h"

namespace velmaris {

struct JunkItem {
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string reason;  // "System junk folder" or "Partial/incomplete download"
};
VELMARIS_RECORD(JunkItem, path, size_bytes, reason);

struct JunkReport {
  std::vector<JunkItem> system_folders;
  std::vector<JunkItem> partial_downloads;
  std::vector<std::string> empty_folders;
  std::uint64_t total_junk_bytes = 0;  // system folders and partial downloads
};
VELMARIS_RECORD(JunkReport, system_folders, partial_downloads, empty_folders, total_junk_bytes);

// A file lying directly in the drive root. Read back from the page with all
// five keys required.
struct LooseFile {
  std::string filename;
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string extension;         // lower case
  std::string suggested_folder;  // "Music Videos", "Audio", "Karaoke", "Images", "Documents" or "Other"
};
VELMARIS_RECORD(LooseFile, filename, path, size_bytes, extension, suggested_folder);

struct LooseFileReport {
  std::vector<LooseFile> files;
  std::uint64_t total_count = 0;
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(LooseFileReport, files, total_count, total_bytes);

struct SimilarFolderGroup {
  std::string category;  // the keyword the folders share
  std::vector<std::string> folders;
  std::string suggestion;
};
VELMARIS_RECORD(SimilarFolderGroup, category, folders, suggestion);

struct StaleFolder {
  std::string path;
  std::string name;
  std::string reason;
  std::uint64_t size_bytes = 0;
};
VELMARIS_RECORD(StaleFolder, path, name, reason, size_bytes);

struct NonDjFolder {
  std::string path;
  std::string name;
  std::string reason;
  std::uint64_t size_bytes = 0;
  std::uint64_t file_count = 0;  // entries directly inside, of any kind
};
VELMARIS_RECORD(NonDjFolder, path, name, reason, size_bytes, file_count);

struct TypoFolder {
  std::string path;
  std::string current_name;
  std::string suggested_name;
};
VELMARIS_RECORD(TypoFolder, path, current_name, suggested_name);

struct TinyFolder {
  std::string path;
  std::string name;
  std::uint64_t file_count = 0;  // 1 or 2
  std::uint64_t size_bytes = 0;
};
VELMARIS_RECORD(TinyFolder, path, name, file_count, size_bytes);

struct FolderIssues {
  std::vector<SimilarFolderGroup> similar_folders;
  std::vector<StaleFolder> stale_folders;
  std::vector<NonDjFolder> non_dj_folders;
  std::vector<TypoFolder> typo_folders;
  std::vector<TinyFolder> tiny_folders;
};
VELMARIS_RECORD(FolderIssues, similar_folders, stale_folders, non_dj_folders, typo_folders, tiny_folders);

struct OutdatedFormat {
  std::string extension;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
  std::string suggested_format;
  std::string reason;
};
VELMARIS_RECORD(OutdatedFormat, extension, file_count, total_bytes, suggested_format, reason);

struct FormatReport {
  std::vector<OutdatedFormat> outdated_formats;
  std::uint64_t total_outdated_files = 0;
  std::uint64_t total_outdated_bytes = 0;
};
VELMARIS_RECORD(FormatReport, outdated_formats, total_outdated_files, total_outdated_bytes);

struct WizardScanResult {
  std::string drive_path;  // as given
  std::string drive_name;  // its last component, "" when it has none
  std::uint64_t total_files = 0;
  std::uint64_t total_size_bytes = 0;
  std::uint64_t free_space_bytes = 0;
  JunkReport junk;
  LooseFileReport loose_files;
  FolderIssues folder_issues;
  FormatReport format_report;
  std::optional<SpeedTestResult> speed_test;
  bool undo_available = false;  // an entry not yet undone, or a manifest undo cannot read
};
VELMARIS_RECORD(WizardScanResult, drive_path, drive_name, total_files, total_size_bytes, free_space_bytes, junk,
                loose_files, folder_issues, format_report, speed_test, undo_available);

// The reply of the batch actions.
struct WizardActionResult {
  std::string action;  // "remove_junk", "delete_folders", "move_loose_files" or "merge_similar"
  std::uint64_t items_processed = 0;
  std::uint64_t bytes_freed = 0;
  std::vector<std::string> errors;   // one line per failed item, in input order
  std::vector<std::string> details;  // one line per item done, in input order
};
VELMARIS_RECORD(WizardActionResult, action, items_processed, bytes_freed, errors, details);

}  // namespace velmaris
