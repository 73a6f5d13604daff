/*
 * Builds one OrganizeAnalysis from a scan's stored file rows plus a single on-disk walk, filling
 * each section from the same rows or from the folder statistics derived from them.
 */
#include "organize/analysis/organization_analysis.h"

#include <string>
#include <utility>
#include <vector>

#include "db/profile_db.h"
#include "organize/analysis/analysis_sections.h"
#include "organize/analysis/folder_name_checks.h"
#include "organize/analysis/metadata_junk.h"
#include "organize/analysis/scan_files.h"

namespace velmaris::organize {

Result<OrganizeAnalysis> analyze_organization(fs::FileSystem& file_system, std::string_view scan_id,
                                              std::string_view drive_name) {
  Result<ScanFiles> files;
  {
    Result<db::Connection> database = db::open_profile_db(drive_name);
    if (!database) return Err(database.error());
    files = load_scan_files(*database, scan_id);
  }
  if (!files) return Err(files.error());
  const std::vector<FolderStat> folders = folder_statistics(*files);

  OrganizeAnalysis analysis;
  analysis.drive_name = drive_name;
  analysis.scan_id = scan_id;
  // One walk on disk finds the AppleDouble files and the VirtualDJ
  // databases that no folder offered for the trash may take along.
  std::vector<std::string> virtualdj_databases;
  // The walk starts from the drive path stored with the scan. It must run before cleanup_targets,
  // which needs the database list it fills.
  analysis.metadata_junk = find_metadata_junk(file_system, files->drive_path, &virtualdj_databases);
  analysis.cleanup_targets = cleanup_targets(*files, virtualdj_databases);
  // The totals are summed from the targets themselves, so they always match the list that was
  // stored.
  for (const CleanupTarget& target : analysis.cleanup_targets) {
    analysis.cleanup_total_files += target.total_files;
    analysis.cleanup_total_bytes += target.total_bytes;
  }
  analysis.empty_folders = empty_folders(folders);
  analysis.duplicate_folders = duplicate_folders(folders);
  analysis.scattered_content = scattered_content(*files);
  analysis.suspicious_folders = suspicious_folders(folders);
  // Suspicious folders are computed in full and then filtered, dropping each one whose path
  // holds_any_of the VirtualDJ database paths.
  std::erase_if(analysis.suspicious_folders,
                [&](const SuspiciousFolder& folder) { return holds_any_of(folder.path, virtualdj_databases); });
  analysis.case_collisions = case_collisions(folders);
  analysis.mislabeled_folders = mislabeled_folders(*files);
  analysis.misspelled_folders = misspelled_folders(folders);
  analysis.split_dj_sets = split_dj_sets(*files);
  return analysis;
}

}  // namespace velmaris::organize
