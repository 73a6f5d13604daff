// Records that travel over the IPC bridge, with the wire's own snake_case
// field names. Records whose views are not built yet are plain JSON objects
// until those views give them their fields.

export type JsonValue =
  | string
  | number
  | boolean
  | null
  | JsonValue[]
  | { [key: string]: JsonValue };
export type JsonObject = { [key: string]: JsonValue };

export interface AppInfo {
  name: string;
  version: string;
  codename: string;
}

/** The drive and the figures of one scan, as both its stored profile and the scan's own result carry them. */
export interface ScanFigures {
  drive_name: string;
  drive_path: string;
  total_files: number;
  total_size_bytes: number;
  karaoke_count: number;
  music_video_count: number;
  audio_count: number;
  visual_count: number;
  other_count: number;
  corrupt_count: number;
  scan_duration_ms: number;
}

export interface ScanProfile extends ScanFigures {
  scan_id: string;
  scanned_at: string;
  db_path: string;
}

export interface ScanListEntry {
  id: string;
  drive_name: string;
  drive_path: string;
  total_files: number;
  total_size_bytes: number;
  scanned_at: string;
}

export interface FolderWarning {
  path: string;
  folder_name: string;
  issue: string;
  description: string;
}

export interface ScanResult extends ScanFigures {
  resource_fork_files_skipped: number;
  folder_warnings: FolderWarning[];
}

/** The payload of the "scan-progress" event. */
export interface ScanProgress {
  files_scanned: number;
  current_path: string;
  phase: string;
}

export interface ProfileSearchHit {
  drive_name: string;
  filename: string;
  path: string;
  size_bytes: number;
  media_type: string;
  artist: string | null;
  title: string | null;
}

export interface Achievement {
  id: string;
  name: string;
  description: string;
  icon: string;
  unlocked: boolean;
  unlocked_at: string | null;
  category: string;
}

export interface AchievementSummary {
  total: number;
  unlocked: number;
  percentage: number;
  achievements: Achievement[];
}

export interface QuarantinedFile {
  quarantine_path: string;
  original_path: string;
  quarantined_at: string;
  filename: string;
  size_bytes: number;
}

/** What happened to one file a quarantine, restore or deletion acted on. */
export interface FileActionResult {
  success: boolean;
  message: string;
  /** The file's new path after a move, else the path given. */
  path: string;
}

export interface CorruptFile {
  id: string;
  filename: string;
  path: string;
  /** As stored, without a dot. */
  extension: string;
  size_bytes: number;
  media_type: string;
  scan_id: string;
}

export interface CorruptSummary {
  total_count: number;
  zero_byte_count: number;
  sub_1kb_count: number;
  total_size_bytes: number;
  by_type: Record<string, number>;
  by_extension: Record<string, number>;
}

export interface CorruptReport {
  summary: CorruptSummary;
  files: CorruptFile[];
}

/** A condition without fields is its bare name; the others are one-member objects. */
export type RuleCondition =
  | "ZeroByte"
  | { FileSizeBelow: { bytes: number; exclude_extensions: string[] } }
  | { ExtensionMatch: { extensions: string[] } }
  | { FilenameContains: { pattern: string } }
  | { MediaTypeMatch: { media_type: string; size_below: number } };

export type RuleAction = "Quarantine" | "Flag" | "Log";

export interface QuarantineRule {
  id: string;
  name: string;
  enabled: boolean;
  condition: RuleCondition;
  action: RuleAction;
  created_at: string;
  last_triggered: string | null;
  trigger_count: number;
}

export interface RuleMatch {
  rule_id: string;
  rule_name: string;
  filename: string;
  path: string;
  size_bytes: number;
  action: RuleAction;
}

export interface DbStatsEntry {
  drive_name: string;
  db_path: string;
  size_bytes: number;
  scan_count: number;
}

export interface FileTags {
  file_path: string;
  tags: string[];
}

export type RiskLevel = "Low" | "Medium" | "High" | "Critical";

export interface InsuranceCategory {
  media_type: string;
  file_count: number;
  size_bytes: number;
  estimated_value_usd: number;
  price_per_file: number;
  notes: string;
}

/** Made by generate_insurance_report; handed back whole to export_insurance_html. */
export interface InsuranceReport {
  drive_name: string;
  scan_id: string;
  total_files: number;
  total_size_bytes: number;
  total_size_display: string;
  estimated_value_usd: number;
  replacement_hours: number;
  breakdown: InsuranceCategory[];
  risk_level: RiskLevel;
  risk_message: string;
  recommendations: string[];
  generated_at: string;
}

export interface ReportPath {
  output_path: string;
}

/** One file of a compared scan. */
export interface FileEntry {
  filename: string;
  extension: string;
  size_bytes: number;
  media_type: string;
  path: string;
}

export interface TypeComparison {
  media_type: string;
  master_count: number;
  compare_count: number;
  delta: number;
}

export interface FolderDelta {
  folder: string;
  count: number;
}

export interface ExtensionDelta {
  extension: string;
  count: number;
}

/** Made by compare_drives; handed back whole to export_comparison_report. */
export interface ComparisonResult {
  master_name: string;
  master_path: string;
  master_scan_id: string;
  compare_name: string;
  compare_path: string;
  compare_scan_id: string;
  master_total_files: number;
  compare_total_files: number;
  master_total_bytes: number;
  compare_total_bytes: number;
  matching_files: number;
  match_percentage: number;
  missing_from_compare_count: number;
  extra_on_compare_count: number;
  type_comparison: TypeComparison[];
  missing_by_folder: FolderDelta[];
  extra_by_folder: FolderDelta[];
  missing_by_extension: ExtensionDelta[];
  extra_by_extension: ExtensionDelta[];
  missing_from_compare: FileEntry[];
  extra_on_compare: FileEntry[];
  /** Distinct names in either scan: what `match_percentage` divides by. */
  total_unique_files: number;
}

export interface DriveInput {
  scan_id: string;
  drive_name: string;
}

export interface DriveSummary {
  drive_name: string;
  scan_id: string;
  total_files: number;
  total_bytes: number;
}

export interface PairwiseMatch {
  drive_a: string;
  drive_b: string;
  matching_files: number;
  match_percentage: number;
}

export interface DriveUnique {
  drive_name: string;
  unique_count: number;
  files: FileEntry[];
}

export interface MissingFromDrive {
  source_drive: string;
  files: FileEntry[];
  count: number;
}

export interface DriveMissing {
  drive_name: string;
  missing_count: number;
  missing_from: MissingFromDrive[];
}

export interface TypeMatrixRow {
  media_type: string;
  counts: number[];
}

export interface MultiDriveComparison {
  drives: DriveSummary[];
  total_unique_files: number;
  files_on_all_drives: number;
  files_on_all_percentage: number;
  pairwise: PairwiseMatch[];
  per_drive_unique: DriveUnique[];
  per_drive_missing: DriveMissing[];
  type_matrix: TypeMatrixRow[];
}

// Drive health. Declared as object types (not interfaces), so that they stay
// assignable to JsonObject for the readers that take any record.

/** One mounted drive: its facts, how full it is, and its warnings. */
export type DriveInfo = {
  mount_point: string;
  volume_name: string;
  filesystem: string;
  total_bytes: number;
  free_bytes: number;
  used_bytes: number;
  used_percentage: number;
  disk_type: string;
  protocol: string;
  device_model: string;
  is_removable: boolean;
  is_writable: boolean;
  health_status: "Healthy" | "Warning" | "Critical";
  warnings: string[];
};

export type SpeedTestResult = {
  read_speed_mbps: number;
  write_speed_mbps: number;
  protocol: string;
  rating: string;
  recommendation: string;
};

export type HardwareRecommendation = {
  category: string;
  product: string;
  reason: string;
  estimated_price: string;
  speed_improvement: string;
  priority: "Critical" | "High" | "Medium" | "Low";
};

export type HardwareAdvice = {
  current_drive: string;
  current_protocol: string;
  current_type: string;
  current_size_gb: number;
  used_percentage: number;
  recommendations: HardwareRecommendation[];
  warnings: string[];
};

export type QualityRating = "Excellent" | "Good" | "Fair" | "Weak";

export interface BrandStat {
  brand: string;
  file_count: number;
  total_bytes: number;
  /** Share of all karaoke files (unbranded ones included), one decimal. */
  percentage_of_library: number;
  quality_rating: QualityRating;
}

export interface BrandHealth {
  drive_name: string;
  scan_id: string;
  total_karaoke_files: number;
  total_brands_detected: number;
  /** Largest first. */
  brands: BrandStat[];
  unbranded_count: number;
  top_brand: string | null;
  weakest_brand: string | null;
  recommendations: string[];
}

export type ReadinessStatus = "Green" | "Yellow" | "Red";

export interface ReadinessCheck {
  name: string;
  status: ReadinessStatus;
  message: string;
  details: string | null;
}

export interface GigReadiness {
  drive_name: string;
  scan_id: string;
  overall_status: ReadinessStatus;
  overall_message: string;
  checks: ReadinessCheck[];
  score: number;
  total_files: number;
  total_size_display: string;
  scanned_at: string;
}

export interface SongRef {
  title: string;
  artist: string;
  category: string;
}

export interface SongListCoverage {
  drive_name: string;
  list_name: string;
  list_type: string;
  total_in_list: number;
  found_count: number;
  missing_count: number;
  coverage_percentage: number;
  missing: SongRef[];
  found: SongRef[];
}

export interface ShoppingListItem {
  title: string;
  artist: string;
  category: string;
  gig_type: string;
}

// The cleanup wizard: its survey, the loose file that goes back to the move
// action whole, and the reply of the batch actions.

export type JunkItem = { path: string; size_bytes: number; reason: string };

export type LooseFile = {
  filename: string;
  path: string;
  size_bytes: number;
  extension: string;
  suggested_folder: string;
};

export type SimilarFolderGroup = { category: string; folders: string[]; suggestion: string };
export type StaleFolder = { path: string; name: string; reason: string; size_bytes: number };
export type NonDjFolder = { path: string; name: string; reason: string; size_bytes: number; file_count: number };
export type TypoFolder = { path: string; current_name: string; suggested_name: string };
export type TinyFolder = { path: string; name: string; file_count: number; size_bytes: number };
export type OutdatedFormat = {
  extension: string;
  file_count: number;
  total_bytes: number;
  suggested_format: string;
  reason: string;
};

export type WizardScanResult = {
  drive_path: string;
  drive_name: string;
  total_files: number;
  total_size_bytes: number;
  free_space_bytes: number;
  junk: {
    system_folders: JunkItem[];
    partial_downloads: JunkItem[];
    empty_folders: string[];
    total_junk_bytes: number;
  };
  loose_files: { files: LooseFile[]; total_count: number; total_bytes: number };
  folder_issues: {
    similar_folders: SimilarFolderGroup[];
    stale_folders: StaleFolder[];
    non_dj_folders: NonDjFolder[];
    typo_folders: TypoFolder[];
    tiny_folders: TinyFolder[];
  };
  format_report: { outdated_formats: OutdatedFormat[]; total_outdated_files: number; total_outdated_bytes: number };
  speed_test: SpeedTestResult | null;
  /** The drive's undo manifest holds an entry not yet undone. */
  undo_available: boolean;
};

export type WizardActionResult = {
  action: string;
  items_processed: number;
  bytes_freed: number;
  errors: string[];
  details: string[];
};

// The rsync sync.

export type SyncStatus = "pending" | "dry_run" | "running" | "paused" | "completed" | "failed" | "resumed";

export interface SyncOperation {
  id: string;
  source: string;
  destination: string;
  status: SyncStatus;
  total_files: number | null;
  files_transferred: number;
  bytes_transferred: number;
  total_bytes: number | null;
  files_skipped: number;
  pid: number | null;
  log_path: string;
  started_at: string | null;
  completed_at: string | null;
  error: string | null;
  /** Where rsync's waiting parent writes how it ended; null in a record of an earlier version. */
  exit_status_path: string | null;
}

export interface SyncProgress {
  files_transferred: number;
  files_skipped: number;
  bytes_transferred: number;
  current_file: string;
  status: SyncStatus;
  /** The current file's percentage from rsync's last progress figure; null before it has one. */
  current_file_percent: number | null;
  /** For a failed sync: the first error lines of rsync's log (at most 20), and how many it holds. */
  error_lines: string[];
  error_line_count: number;
}

export interface SyncDryRun {
  source: string;
  destination: string;
  files_to_transfer: number;
  total_size_bytes: number;
  total_size_display: string;
  /** rsync's lines about entries it could not read, place or remove (first 100 listed), and how many there are. */
  error_line_count: number;
  error_lines: string[];
}

export interface PackageFile {
  filename: string;
  path: string;
  size_bytes: number;
  media_type: string;
}

export interface SyncPackagePreview {
  source_drive: string;
  target_drive: string;
  files_to_copy: number;
  total_bytes: number;
  total_display: string;
  files: PackageFile[];
  /** Missing files of the source left out because the scan marked them corrupt. */
  corrupt_left_out: number;
}

export interface SyncPackageResult {
  output_dir: string;
  files_copied: number;
  files_failed: number;
  total_bytes_copied: number;
  manifest_path: string;
  /** As in the preview: neither copied nor failed. */
  corrupt_left_out: number;
  /** "{stored path}: {reason}" for the first failed files (files_failed counts them all). */
  errors: string[];
}

export interface CloneResult {
  source_path: string;
  destination_path: string;
  files_copied: number;
  bytes_copied: number;
  files_skipped: number;
  files_failed: number;
  errors: string[];
  duration_ms: number;
}

export interface MergeResult {
  files_copied: number;
  files_skipped: number;
  files_failed: number;
  bytes_copied: number;
  errors: string[];
  duration_ms: number;
}

export interface CloneValidation {
  source_path: string;
  clone_path: string;
  source_file_count: number;
  clone_file_count: number;
  matching_files: number;
  missing_from_clone: string[];
  extra_on_clone: string[];
  match_percentage: number;
  is_identical: boolean;
  validation_time_ms: number;
}

export interface BackupSchedule {
  id: string;
  source_path: string;
  destination_path: string;
  frequency: string;
  day: number | null;
  /** Null when the hour field holds no number; the form refuses that before sending (the command would too). */
  hour: number | null;
  enabled: boolean;
  last_run: string | null;
  created_at: string;
}

export interface SpaceEntry {
  name: string;
  size_bytes: number;
  file_count: number;
  percentage: number;
}

export interface LargeFile {
  filename: string;
  path: string;
  size_bytes: number;
  media_type: string;
}

export interface SpaceAnalysis {
  drive_name: string;
  total_size_bytes: number;
  by_type: SpaceEntry[];
  by_extension: SpaceEntry[];
  largest_files: LargeFile[];
  by_folder: SpaceEntry[];
}

export interface ActivityEntry {
  timestamp: string;
  action: string;
  details: string;
}

export interface AuditTrailEntry {
  timestamp: string;
  drive_name: string;
  event_type: string;
  description: string;
}

export interface TypeFolderEntry {
  folder_name: string;
  folder_path: string;
  file_count: number;
  total_bytes: number;
}

export interface CleanupItem {
  path: string;
  file_count: number;
  size_bytes: number;
}

export interface CleanupTarget {
  category: string;
  description: string;
  items: CleanupItem[];
  total_files: number;
  total_bytes: number;
}

export interface EmptyFolder {
  path: string;
  depth: number;
}

export interface FolderInfo {
  path: string;
  folder_name: string;
  file_count: number;
  total_bytes: number;
}

export interface DuplicateFolderGroup {
  canonical_name: string;
  description: string;
  folders: FolderInfo[];
}

export interface ScatteredFile {
  path: string;
  filename: string;
  media_type: string;
  size_bytes: number;
  folder: string;
}

export interface ScatteredGroup {
  category: string;
  description: string;
  expected_locations: string[];
  scattered_files: ScatteredFile[];
  total_files: number;
}

export interface SuspiciousFolder {
  path: string;
  folder_name: string;
  reason: string;
  file_count: number;
  total_bytes: number;
}

export interface CaseCollision {
  folders: string[];
  normalized_name: string;
  warning: string;
}

export interface MislabeledFolder {
  path: string;
  folder_name: string;
  expected_type: string;
  actual_breakdown: Record<string, number>;
  total_files: number;
  mismatch_description: string;
}

export interface MetadataFolderGroup {
  folder: string;
  file_count: number;
  total_bytes: number;
}

export interface MetadataJunk {
  total_files: number;
  total_bytes: number;
  by_folder: MetadataFolderGroup[];
}

export interface MisspelledFolder {
  path: string;
  current_name: string;
  suggested_name: string;
  /** null when not finite */
  confidence: number | null;
}

export interface SplitDjFile {
  filename: string;
  path: string;
  folder: string;
  variant: string;
}

export interface SplitDjSet {
  base_song: string;
  files: SplitDjFile[];
  folder_count: number;
}

export interface OrganizeAnalysis {
  drive_name: string;
  scan_id: string;
  cleanup_targets: CleanupTarget[];
  cleanup_total_files: number;
  cleanup_total_bytes: number;
  empty_folders: EmptyFolder[];
  duplicate_folders: DuplicateFolderGroup[];
  scattered_content: ScatteredGroup[];
  suspicious_folders: SuspiciousFolder[];
  case_collisions: CaseCollision[];
  mislabeled_folders: MislabeledFolder[];
  metadata_junk: MetadataJunk;
  misspelled_folders: MisspelledFolder[];
  split_dj_sets: SplitDjSet[];
}

export type ScheduleStatus = "Scheduled" | "InProgress" | "Completed" | "Cancelled";

/** One booking of the gig calendar; the page makes it whole, the native side stores it as given. */
export interface DriveSchedule {
  id: string;
  drive_name: string;
  dj_name: string;
  event_name: string;
  venue: string;
  date: string;
  time_start: string;
  time_end: string;
  status: ScheduleStatus;
  notes: string;
  created_at: string;
}

export interface ScheduleConflict {
  drive_name: string;
  existing: DriveSchedule;
  conflicting: DriveSchedule;
  message: string;
}

/** One played gig of the gig log. */
export interface GigEntry {
  id: string;
  drive_name: string;
  gig_name: string;
  venue: string;
  date: string;
  dj_name: string;
  notes: string;
  created_at: string;
}

export interface GigStats {
  drive_name: string;
  total_gigs: number;
  last_gig_date: string | null;
  last_venue: string | null;
  songs_added_since_last: number;
}

export interface Contractor {
  id: string;
  name: string;
  created_at: string;
}

/** One check-out of a drive; open while `checked_in_at` is null. Times are UTC "YYYY-MM-DD HH:MM:SS". */
export interface DriveAssignment {
  id: string;
  contractor_id: string;
  contractor_name: string;
  drive_name: string;
  checked_out_at: string;
  checked_in_at: string | null;
  notes: string;
}

/**
 * A drive of the fleet with its holder, if it is out: a profiled drive (its
 * newest scan), or a drive out without a profile (counts 0, scan fields null).
 */
export interface FleetDrive {
  drive_name: string;
  total_files: number;
  total_size_bytes: number;
  karaoke_count: number;
  music_video_count: number;
  audio_count: number;
  corrupt_count: number;
  scanned_at: string | null;
  scan_id: string | null;
  assigned_to: string | null;
  assignment_id: string | null;
  checked_out_at: string | null;
}

export interface FleetOverview {
  drives: FleetDrive[];
  contractors: Contractor[];
  active_assignments: number;
  total_drives: number;
}

// Not yet given their fields.
export type ContentTagCounts = JsonObject;
export type DuplicateMoveResult = JsonObject;
export type ScheduledScan = JsonObject;
export interface SongbookResult {
  output_path: string;
  total_songs: number;
  total_artists: number;
  duplicates_removed: number;
}
export type VirtualDjCheck = JsonObject;

/** A registered watch folder (`watch_folders.json`). */
export interface WatchFolder {
  id: string;
  path: string;
  label: string;
  enabled: boolean;
  auto_classify: boolean;
  created_at: string;
  last_checked: string | null;
  new_files_count: number;
}

/** One media file a watch-folder check found. */
export interface NewFile {
  filename: string;
  path: string;
  size_bytes: number;
  extension: string;
  detected_at: string;
}

/** The answer of check_watch_folder. */
export interface WatchFolderCheck {
  path: string;
  new_files: NewFile[];
  total_new: number;
}
