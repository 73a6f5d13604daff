// Records that the Drive Health view reads: the changelog between two scans,
// format upgrades, and duplicates by name and by content.

/** A file present in only one of the two scans of a changelog. */
export interface ChangelogFile {
  filename: string;
  path: string;
  size_bytes: number;
  media_type: string;
  extension: string;
}

/** A file present in both scans with another size. */
export interface ModifiedFile {
  filename: string;
  path: string;
  old_size: number;
  new_size: number;
  /** new_size less old_size: negative when the file shrank. */
  size_diff: number;
  media_type: string;
}

/** What changed on a drive between two of its scans. */
export interface Changelog {
  drive_name: string;
  current_scan_id: string;
  previous_scan_id: string;
  current_scan_date: string;
  previous_scan_date: string;
  files_added: ChangelogFile[];
  files_removed: ChangelogFile[];
  files_modified: ModifiedFile[];
  added_count: number;
  removed_count: number;
  modified_count: number;
  added_bytes: number;
  removed_bytes: number;
  net_change_files: number;
  net_change_bytes: number;
  summary: string;
}

/** One format of a song held in several. */
export interface FormatVariant {
  filename: string;
  extension: string;
  size_bytes: number;
  path: string;
  quality_rank: number;
}

/** One song held in several formats. */
export interface FormatUpgradeGroup {
  base_name: string;
  artist: string;
  title: string;
  variants: FormatVariant[];
}

export interface FileLocation {
  path: string;
  size_bytes: number;
}

/** One file name held by two or more files of a scan. */
export interface NameDuplicateGroup {
  filename: string;
  locations: FileLocation[];
  /** The sizes of the copies less the smallest. */
  total_wasted_bytes: number;
}

export interface DuplicateFile {
  path: string;
  filename: string;
  size_bytes: number;
  media_type: string;
  extension: string;
  quality_score: number;
  content_tag: string | null;
}

/** Files with one MD5 digest, best quality first. */
export interface ContentDuplicateGroup {
  hash: string;
  files: DuplicateFile[];
  wasted_bytes: number;
  best_quality_index: number;
}

export interface ContentDuplicateReport {
  groups: ContentDuplicateGroup[];
  total_duplicate_count: number;
  total_wasted_bytes: number;
  files_scanned: number;
  groups_found: number;
}
