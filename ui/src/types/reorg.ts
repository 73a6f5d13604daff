// The records of the reorganisation planner and of folder flattening, with
// the wire's own snake_case field names. A plan is kept only by the page and
// handed back whole to simulate_reorg and execute_reorg_phase.

/** What execution does about a name an earlier move already brings into the same folder. */
export type CollisionAction = "none" | "skip_duplicate" | "keep_both";

export interface PlannedMove {
  source_path: string;
  destination_folder: string;
  filename: string;
  size_bytes: number;
  collision: boolean;
  collision_action: CollisionAction;
}

export interface ReorgPhase {
  /** "Consolidate {folder}". */
  name: string;
  description: string;
  moves: PlannedMove[];
  file_count: number;
  total_bytes: number;
}

export interface TargetFolder {
  name: string;
  description: string;
  file_count: number;
  total_bytes: number;
}

export interface ReorgSummary {
  total_files_to_move: number;
  total_bytes_to_move: number;
  /** Always 0 in a generated plan; the number of phases is the length of `phases`. */
  total_phases: number;
  target_folders: TargetFolder[];
  files_already_organized: number;
  collision_count: number;
}

export interface ReorgPlan {
  drive_name: string;
  drive_path: string;
  scan_id: string;
  phases: ReorgPhase[];
  summary: ReorgSummary;
  excluded_folders: string[];
}

export interface PhaseSummary {
  name: string;
  moves: number;
  collisions: number;
  bytes: number;
}

export interface ReorgSimulation {
  total_moves: number;
  collisions: number;
  skip_duplicates: number;
  keep_both: number;
  total_bytes: number;
  phase_summaries: PhaseSummary[];
}

export interface PhaseResult {
  phase_name: string;
  moved: number;
  skipped: number;
  failed: number;
  /** One message per failed move, in move order. */
  errors: string[];
  /** The plan's sizes of the moved files. */
  bytes_moved: number;
}

export interface FlattenPreview {
  total_files_in_subfolders: number;
  files_already_at_root: number;
  estimated_collisions: number;
  junk_files: number;
  subfolder_count: number;
  total_bytes: number;
}

export interface FlattenResult {
  files_moved: number;
  collisions_renamed: number;
  duplicates_skipped: number;
  junk_removed: number;
  dirs_removed: number;
  /** One message per file that failed to move. */
  errors: string[];
}
