// The application's own commands, as the page calls them: every name, the
// arguments object of each (camelCase keys, as sent) and the JSON value it
// answers with (snake_case keys, as received). Nothing is renamed here.
import type {
  AchievementSummary,
  ActivityEntry,
  AppInfo,
  AuditTrailEntry,
  BackupSchedule,
  BrandHealth,
  CloneResult,
  CloneValidation,
  ComparisonResult,
  ContentTagCounts,
  Contractor,
  CorruptReport,
  DbStatsEntry,
  DriveAssignment,
  DriveInfo,
  DriveInput,
  DriveSchedule,
  DuplicateMoveResult,
  FileActionResult,
  FileTags,
  FleetOverview,
  GigEntry,
  GigReadiness,
  GigStats,
  HardwareAdvice,
  InsuranceReport,
  LooseFile,
  MergeResult,
  MultiDriveComparison,
  OrganizeAnalysis,
  ProfileSearchHit,
  QuarantineRule,
  QuarantinedFile,
  ReportPath,
  RuleMatch,
  ScanListEntry,
  ScanProfile,
  ScanResult,
  ScheduleConflict,
  ScheduledScan,
  ShoppingListItem,
  SongListCoverage,
  SongbookResult,
  SpaceAnalysis,
  SpeedTestResult,
  SyncDryRun,
  SyncOperation,
  SyncPackagePreview,
  SyncPackageResult,
  SyncProgress,
  TypeFolderEntry,
  VirtualDjCheck,
  WatchFolder,
  WatchFolderCheck,
  WizardActionResult,
  WizardScanResult,
} from "@/types/records";
import type { Changelog, ContentDuplicateReport, FormatUpgradeGroup, NameDuplicateGroup } from "@/types/diagnostics";
import type {
  BulkMoveResult,
  CrossDriveDuplicate,
  FolderTemplate,
  MissingFilesReport,
  MoveRequest,
  TemplateResult,
} from "@/types/file-manager";
import type { BatchResult, FileMove } from "@/types/organize";
import type { FlattenPreview, FlattenResult, PhaseResult, ReorgPlan, ReorgSimulation } from "@/types/reorg";
import type { BrokenPathsReport, PathFixResult, PathMapping, SmallFilesReport } from "@/types/diagnostics-tools";

/** The arguments object of a command that takes none. */
export type NoArgs = Record<string, never>;

export const COMMAND_NAMES = [
  "get_app_info",
  "cancel_scan",
  "delete_scan",
  "export_drive_profile",
  "export_insurance_html",
  "generate_insurance_report",
  "get_achievements",
  "get_activity_log",
  "get_all_tags",
  "get_audit_trail",
  "get_content_tag_counts",
  "get_db_stats",
  "get_file_tags",
  "import_drive_profile",
  "list_profiles",
  "list_scans",
  "load_profile",
  "scan_drive",
  "search_all_profiles",
  "search_by_tag",
  "set_file_tags",
  "apply_quarantine_rules",
  "check_virtualdj",
  "compare_drives",
  "compare_multi_drives",
  "delete_corrupt_file",
  "delete_corrupt_files",
  "detect_missing_files",
  "export_comparison_report",
  "find_content_duplicates",
  "find_cross_drive_duplicates",
  "find_duplicates",
  "fix_virtualdj_paths",
  "generate_changelog",
  "get_corrupt_report",
  "get_quarantine_rules",
  "list_quarantined",
  "move_duplicate_files",
  "quarantine_file",
  "quarantine_files",
  "restore_quarantined_file",
  "save_quarantine_rules",
  "scan_virtualdj_broken_paths",
  "add_scheduled_scan",
  "add_watch_folder",
  "analyze_drive_space",
  "build_sync_package",
  "check_watch_folder",
  "clone_drive",
  "detect_format_upgrades",
  "get_backup_schedules",
  "get_drive_health",
  "get_hardware_recommendations",
  "get_scheduled_scans",
  "get_watch_folders",
  "list_mounted_drives",
  "merge_drives",
  "preview_sync_package",
  "remove_backup_schedule",
  "remove_scheduled_scan",
  "run_drive_speed_test",
  "save_backup_schedule",
  "sync_check_progress",
  "sync_clear_state",
  "sync_dry_run",
  "sync_get_resumable",
  "sync_resume",
  "sync_start",
  "validate_clone",
  "analyze_drive_organization",
  "apply_folder_template",
  "bulk_move_files",
  "clean_metadata_files",
  "delete_empty_folders",
  "execute_reorg_phase",
  "export_organize_report",
  "find_small_files",
  "flatten_folder",
  "flatten_folder_preview",
  "generate_reorg_plan",
  "get_folder_filenames",
  "get_folder_templates",
  "get_type_folder_breakdown",
  "move_scattered_files",
  "run_wizard_scan",
  "simulate_reorg",
  "wizard_delete_folders",
  "wizard_list_format_files",
  "wizard_merge_similar",
  "wizard_move_loose_files",
  "wizard_remove_junk",
  "wizard_rename_folder",
  "wizard_undo_last",
  "add_schedule",
  "analyze_brand_health",
  "check_gig_ready",
  "check_missing_songs",
  "check_request",
  "export_shopping_list",
  "fleet_add_contractor",
  "fleet_checkin_drive",
  "fleet_checkout_drive",
  "fleet_get_drive_history",
  "fleet_get_overview",
  "fleet_remove_contractor",
  "generate_songbook",
  "get_drive_gig_stats",
  "get_gig_history",
  "get_schedules",
  "get_upcoming_gigs",
  "log_gig",
  "remove_schedule",
] as const;

/** One of the 112 command names. */
export type CommandName = (typeof COMMAND_NAMES)[number];

export interface CommandArgs {
  get_app_info: NoArgs;
  cancel_scan: NoArgs;
  delete_scan: { scanId: string; driveName: string };
  export_drive_profile: { scanId: string; driveName: string; outputPath: string };
  export_insurance_html: { report: InsuranceReport };
  generate_insurance_report: { scanId: string; driveName: string };
  get_achievements: NoArgs;
  get_activity_log: { limit?: number | null };
  get_all_tags: NoArgs;
  get_audit_trail: { driveFilter?: string | null; limit?: number | null };
  get_content_tag_counts: { scanId: string; driveName: string };
  get_db_stats: NoArgs;
  get_file_tags: { filePath: string };
  import_drive_profile: { filePath: string };
  list_profiles: NoArgs;
  list_scans: { driveName: string };
  load_profile: { scanId: string; driveName: string };
  /** `quickScan` is sent by the scan view and not read by the command. */
  scan_drive: { path: string; quickScan?: boolean };
  search_all_profiles: { query: string };
  search_by_tag: { tag: string };
  set_file_tags: { filePath: string; tags: string[] };
  apply_quarantine_rules: { scanId: string; driveName: string };
  check_virtualdj: { drivePath: string };
  compare_drives: { masterScanId: string; masterDriveName: string; compareScanId: string; compareDriveName: string };
  compare_multi_drives: { drives: DriveInput[] };
  delete_corrupt_file: { filePath: string };
  delete_corrupt_files: { filePaths: string[] };
  detect_missing_files: { scanId: string; driveName: string };
  export_comparison_report: { result: ComparisonResult };
  find_content_duplicates: { scanId: string; driveName: string };
  find_cross_drive_duplicates: NoArgs;
  find_duplicates: { scanId: string; driveName: string };
  fix_virtualdj_paths: { drivePath: string; pathMappings: PathMapping[] };
  generate_changelog: { currentScanId: string; previousScanId: string; driveName: string };
  get_corrupt_report: { scanId: string; driveName: string };
  get_quarantine_rules: NoArgs;
  list_quarantined: NoArgs;
  move_duplicate_files: { moves: [string, string][] };
  quarantine_file: { filePath: string };
  quarantine_files: { filePaths: string[] };
  restore_quarantined_file: { quarantinePath: string };
  save_quarantine_rules: { rules: QuarantineRule[] };
  scan_virtualdj_broken_paths: { drivePath: string };
  add_scheduled_scan: { scan: ScheduledScan };
  add_watch_folder: { path: string; label: string };
  analyze_drive_space: { scanId: string; driveName: string };
  build_sync_package: { sourceScanId: string; sourceDriveName: string; sourceDrivePath: string; targetScanId: string; targetDriveName: string; outputPath: string };
  check_watch_folder: { folderId: string };
  clone_drive: { source: string; destination: string; skipExisting: boolean };
  detect_format_upgrades: { scanId: string; driveName: string };
  get_backup_schedules: NoArgs;
  get_drive_health: { path: string };
  get_hardware_recommendations: { protocol: string; diskType: string; totalBytes: number; usedPercentage: number; driveName: string };
  get_scheduled_scans: NoArgs;
  get_watch_folders: NoArgs;
  list_mounted_drives: NoArgs;
  merge_drives: { sources: string[]; destination: string; skipDuplicates: boolean };
  preview_sync_package: { sourceScanId: string; sourceDriveName: string; targetScanId: string; targetDriveName: string };
  remove_backup_schedule: { id: string };
  remove_scheduled_scan: { id: string };
  run_drive_speed_test: { drivePath: string };
  save_backup_schedule: { schedule: BackupSchedule };
  sync_check_progress: NoArgs;
  sync_clear_state: NoArgs;
  sync_dry_run: { source: string; destination: string };
  sync_get_resumable: NoArgs;
  sync_resume: NoArgs;
  sync_start: { source: string; destination: string };
  validate_clone: { sourcePath: string; clonePath: string };
  analyze_drive_organization: { scanId: string; driveName: string };
  apply_folder_template: { scanId: string; driveName: string; drivePath: string; templateId: string };
  bulk_move_files: { moves: MoveRequest[] };
  clean_metadata_files: { drivePath: string };
  delete_empty_folders: { paths: string[] };
  execute_reorg_phase: { plan: ReorgPlan; phaseIndex: number };
  export_organize_report: { analysis: OrganizeAnalysis };
  find_small_files: { scanId: string; driveName: string; maxSizeMb: number };
  flatten_folder: { folderPath: string };
  flatten_folder_preview: { folderPath: string };
  generate_reorg_plan: { scanId: string; driveName: string; excludedFolders: string[] };
  get_folder_filenames: { path: string };
  get_folder_templates: NoArgs;
  get_type_folder_breakdown: { scanId: string; driveName: string; mediaType: string };
  move_scattered_files: { moves: FileMove[] };
  run_wizard_scan: { drivePath: string; includeSpeedTest: boolean };
  simulate_reorg: { plan: ReorgPlan };
  wizard_delete_folders: { drivePath: string; paths: string[] };
  wizard_list_format_files: { drivePath: string; extension: string };
  wizard_merge_similar: { drivePath: string; folderPaths: string[]; targetName: string };
  wizard_move_loose_files: { drivePath: string; files: LooseFile[] };
  wizard_remove_junk: { drivePath: string; paths: string[] };
  wizard_rename_folder: { drivePath: string; oldPath: string; newName: string };
  wizard_undo_last: { drivePath: string };
  add_schedule: { entry: DriveSchedule };
  analyze_brand_health: { scanId: string; driveName: string };
  check_gig_ready: { scanId: string; driveName: string };
  check_missing_songs: { scanId: string; driveName: string; listType: string };
  check_request: { title: string; artist: string; driveName: string; scanId: string };
  export_shopping_list: { scanId: string; driveName: string; gigTypes: string[] };
  fleet_add_contractor: { name: string };
  fleet_checkin_drive: { assignmentId: string };
  fleet_checkout_drive: { contractorId: string; driveName: string; notes: string };
  fleet_get_drive_history: { driveName: string };
  fleet_get_overview: NoArgs;
  fleet_remove_contractor: { contractorId: string };
  generate_songbook: { scanId: string; driveName: string; companyName: string; phone: string; website: string; outputPath: string };
  get_drive_gig_stats: { driveName: string };
  get_gig_history: NoArgs;
  get_schedules: NoArgs;
  get_upcoming_gigs: { days: number };
  log_gig: { entry: GigEntry };
  remove_schedule: { id: string };
}

export interface CommandResult {
  get_app_info: AppInfo;
  cancel_scan: string;
  delete_scan: string;
  export_drive_profile: string;
  export_insurance_html: string;
  generate_insurance_report: InsuranceReport;
  get_achievements: AchievementSummary;
  get_activity_log: ActivityEntry[];
  get_all_tags: FileTags[];
  get_audit_trail: AuditTrailEntry[];
  get_content_tag_counts: ContentTagCounts;
  get_db_stats: DbStatsEntry[];
  get_file_tags: string[];
  import_drive_profile: string;
  list_profiles: ScanProfile[];
  list_scans: ScanListEntry[];
  load_profile: ScanProfile;
  scan_drive: ScanResult;
  search_all_profiles: ProfileSearchHit[];
  search_by_tag: FileTags[];
  set_file_tags: null;
  apply_quarantine_rules: RuleMatch[];
  check_virtualdj: VirtualDjCheck;
  compare_drives: ComparisonResult;
  compare_multi_drives: MultiDriveComparison;
  delete_corrupt_file: FileActionResult;
  delete_corrupt_files: FileActionResult[];
  detect_missing_files: MissingFilesReport;
  export_comparison_report: ReportPath;
  find_content_duplicates: ContentDuplicateReport;
  find_cross_drive_duplicates: CrossDriveDuplicate[];
  find_duplicates: NameDuplicateGroup[];
  fix_virtualdj_paths: PathFixResult;
  generate_changelog: Changelog;
  get_corrupt_report: CorruptReport;
  get_quarantine_rules: QuarantineRule[];
  list_quarantined: QuarantinedFile[];
  move_duplicate_files: DuplicateMoveResult;
  quarantine_file: FileActionResult;
  quarantine_files: FileActionResult[];
  restore_quarantined_file: FileActionResult;
  save_quarantine_rules: string;
  scan_virtualdj_broken_paths: BrokenPathsReport;
  add_scheduled_scan: string;
  add_watch_folder: WatchFolder;
  analyze_drive_space: SpaceAnalysis;
  build_sync_package: SyncPackageResult;
  check_watch_folder: WatchFolderCheck;
  clone_drive: CloneResult;
  detect_format_upgrades: FormatUpgradeGroup[];
  get_backup_schedules: BackupSchedule[];
  get_drive_health: DriveInfo;
  get_hardware_recommendations: HardwareAdvice;
  get_scheduled_scans: ScheduledScan[];
  get_watch_folders: WatchFolder[];
  list_mounted_drives: DriveInfo[];
  merge_drives: MergeResult;
  preview_sync_package: SyncPackagePreview;
  remove_backup_schedule: string;
  remove_scheduled_scan: string;
  run_drive_speed_test: SpeedTestResult;
  save_backup_schedule: string;
  sync_check_progress: SyncProgress;
  sync_clear_state: null;
  sync_dry_run: SyncDryRun;
  sync_get_resumable: SyncOperation | null;
  sync_resume: SyncOperation;
  sync_start: SyncOperation;
  validate_clone: CloneValidation;
  analyze_drive_organization: OrganizeAnalysis;
  apply_folder_template: TemplateResult;
  bulk_move_files: BulkMoveResult;
  clean_metadata_files: BatchResult;
  delete_empty_folders: BatchResult;
  execute_reorg_phase: PhaseResult;
  export_organize_report: ReportPath;
  find_small_files: SmallFilesReport;
  flatten_folder: FlattenResult;
  flatten_folder_preview: FlattenPreview;
  generate_reorg_plan: ReorgPlan;
  get_folder_filenames: string[];
  get_folder_templates: FolderTemplate[];
  get_type_folder_breakdown: TypeFolderEntry[];
  move_scattered_files: BatchResult;
  run_wizard_scan: WizardScanResult;
  simulate_reorg: ReorgSimulation;
  wizard_delete_folders: WizardActionResult;
  wizard_list_format_files: string[];
  wizard_merge_similar: WizardActionResult;
  wizard_move_loose_files: WizardActionResult;
  wizard_remove_junk: WizardActionResult;
  wizard_rename_folder: string;
  wizard_undo_last: string;
  add_schedule: ScheduleConflict[];
  analyze_brand_health: BrandHealth;
  check_gig_ready: GigReadiness;
  check_missing_songs: SongListCoverage;
  check_request: boolean;
  export_shopping_list: ShoppingListItem[];
  fleet_add_contractor: Contractor;
  fleet_checkin_drive: DriveAssignment;
  fleet_checkout_drive: DriveAssignment;
  fleet_get_drive_history: DriveAssignment[];
  fleet_get_overview: FleetOverview;
  fleet_remove_contractor: null;
  generate_songbook: SongbookResult;
  get_drive_gig_stats: GigStats;
  get_gig_history: GigEntry[];
  get_schedules: DriveSchedule[];
  get_upcoming_gigs: DriveSchedule[];
  log_gig: string;
  remove_schedule: string;
}
