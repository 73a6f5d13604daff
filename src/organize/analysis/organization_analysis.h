#pragma once

// The organisation analysis of one scan: junk, junk-only, duplicate,
// scattered, suspicious, case-colliding, mislabelled and misspelled folders,
// AppleDouble files and DJ edits split over folders.

#include <string_view>

#include "core/fs/file_system.h"
#include "core/result.h"
#include "organize/analysis/organize_analysis.h"

namespace velmaris::organize {

// Opens the drive's profile database (open_profile_db), reads the scan's
// drive path and all its file rows in one statement (load_scan_files), builds
// the folder statistics, then every section from those rows; the AppleDouble
// files alone come from a walk of the drive on disk (find_metadata_junk),
// which also finds the VirtualDJ databases: a junk root or a suspicious
// folder that holds one is left out of the cleanup targets and the
// suspicious folders (both are offered for the trash whole). The database is
// closed before the walk. Changes nothing on disk or in any store.
//
// Fails with open_profile_db's texts unchanged, "Scan not found: {}",
// "Query error: {}" or "Row error: {}" (load_scan_files); no partial result.
[[nodiscard]] Result<OrganizeAnalysis> analyze_organization(fs::FileSystem& file_system, std::string_view scan_id,
                                                            std::string_view drive_name);

}  // namespace velmaris::organize
