// Records of the Drive Health view's tools: small files, and the VirtualDJ
// database check and repair.

/** One file below the small-files threshold. */
export interface SmallFile {
  filename: string;
  path: string;
  size_bytes: number;
  media_type: string;
  extension: string;
  content_tag: string | null;
}

/** The files and bytes of one media type among the small files. */
export interface SmallFilesTypeTotal {
  count: number;
  total_bytes: number;
}

/** The answer of find_small_files: every file below the threshold, smallest first. */
export interface SmallFilesReport {
  threshold_mb: number;
  total_found: number;
  total_bytes: number;
  by_type: Record<string, SmallFilesTypeTotal>;
  files: SmallFile[];
}

/** The broken entries of one top-level folder of the drive. */
export interface FolderCount {
  folder: string;
  count: number;
}

/** The answer of scan_virtualdj_broken_paths. */
export interface BrokenPathsReport {
  total_entries: number;
  broken_count: number;
  ok_count: number;
  /** Highest count first. */
  broken_by_folder: FolderCount[];
}

/** One prefix substitution of fix_virtualdj_paths. */
export interface PathMapping {
  old_prefix: string;
  new_prefix: string;
}

/** The answer of fix_virtualdj_paths. */
export interface PathFixResult {
  paths_updated: number;
  paths_not_found: number;
  backup_path: string;
}
