#pragma once

// One scan of each of two or more drives compared at once by file name: the
// names they hold together and in common, each pair's overlap, what only one
// drive holds, what each lacks and which other drive has it, and the per-type
// counts side by side. Only reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/json/record.h"
#include "core/result.h"
#include "db/scan_loading.h"

namespace velmaris {

// One element of the command's argument.
struct DriveInput {
  std::string scan_id;
  std::string drive_name;
};
VELMARIS_RECORD(DriveInput, scan_id, drive_name);

struct DriveSummary {
  std::string drive_name;
  std::string scan_id;
  std::uint64_t total_files = 0;  // from the scans row
  std::uint64_t total_bytes = 0;
};
VELMARIS_RECORD(DriveSummary, drive_name, scan_id, total_files, total_bytes);

struct PairwiseMatch {
  std::string drive_a;  // the earlier input of the pair
  std::string drive_b;
  std::uint64_t matching_files = 0;
  double match_percentage = 0.0;  // of the names either holds, two decimals
};
VELMARIS_RECORD(PairwiseMatch, drive_a, drive_b, matching_files, match_percentage);

struct DriveUnique {
  std::string drive_name;
  std::uint64_t unique_count = 0;  // distinct names no other drive holds
  std::vector<FileEntry> files;    // the first kMultiDriveFileCap such entries
};
VELMARIS_RECORD(DriveUnique, drive_name, unique_count, files);

struct MissingFromDrive {
  std::string source_drive;
  std::vector<FileEntry> files;  // the source's first kMultiDriveFileCap entries this drive lacks
  std::uint64_t count = 0;       // distinct names of the source this drive lacks, at least 1
};
VELMARIS_RECORD(MissingFromDrive, source_drive, files, count);

struct DriveMissing {
  std::string drive_name;
  std::uint64_t missing_count = 0;  // the sum of the counts of missing_from
  std::vector<MissingFromDrive> missing_from;
};
VELMARIS_RECORD(DriveMissing, drive_name, missing_count, missing_from);

struct TypeMatrixRow {
  std::string media_type;             // "Karaoke" ... "Corrupt"
  std::vector<std::uint64_t> counts;  // one per drive, in input order
};
VELMARIS_RECORD(TypeMatrixRow, media_type, counts);

struct MultiDriveComparison {
  std::vector<DriveSummary> drives;
  std::uint64_t total_unique_files = 0;  // distinct names over all drives
  std::uint64_t files_on_all_drives = 0;
  double files_on_all_percentage = 0.0;  // one decimal
  std::vector<PairwiseMatch> pairwise;   // (1,2), (1,3), ..., (2,3), ...
  std::vector<DriveUnique> per_drive_unique;
  std::vector<DriveMissing> per_drive_missing;
  std::vector<TypeMatrixRow> type_matrix;
};
VELMARIS_RECORD(MultiDriveComparison, drives, total_unique_files, files_on_all_drives, files_on_all_percentage,
                pairwise, per_drive_unique, per_drive_missing, type_matrix);

}  // namespace velmaris

namespace velmaris::db {

inline constexpr std::size_t kMultiDriveFileCap = 100;

// Fails with "Need at least 2 drives to compare" for fewer than two inputs,
// before any database is opened. Then loads every input in order (its
// database opened with open_profile_db, its summary, its file names) and
// ends at the first failure with its text unchanged ("Scan not found: {}",
// "Query error: {}", ...). A database is closed once the last input that
// reads it has loaded; inputs of one database (a drive given twice) are read
// through one connection in one read transaction (ProfileReaders). Each
// distinct name is held once, each drive as a set of name ids with one small
// record per entry; the listed entries are read again by rowid once the
// counts are known (each database opened a second time for that, the same
// way, only when it supplies listed entries).
[[nodiscard]] Result<MultiDriveComparison> compare_multi_drives(const std::vector<DriveInput>& drives);

}  // namespace velmaris::db
