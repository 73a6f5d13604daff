// Records of the Move & Organize view: moves, folder templates, duplicates
// across drives and missing files, with the wire's own snake_case names.

/** One picked file and the folder it goes into. */
export interface MoveRequest {
  source_path: string;
  destination_folder: string;
}

/** The answer of bulk_move_files; `errors` holds one text per failed move. */
export interface BulkMoveResult {
  moved: number;
  failed: number;
  errors: string[];
}

/** A built-in folder layout; `description` is an example listing only. */
export interface FolderTemplate {
  id: string;
  name: string;
  description: string;
  pattern: string;
}

/** The answer of apply_folder_template. */
export interface TemplateResult {
  organized: number;
  /** Missing, already in place, or its name taken in the folder. */
  skipped: number;
  errors: string[];
  /** Of `skipped`: the files that already lay in their folder. */
  already_in_place: number;
  /** Of `skipped`: the files that could not be reached (gone, or the drive not connected). */
  not_found: number;
}

/** One copy of a file on one profiled drive. */
export interface DriveCopy {
  drive_name: string;
  path: string;
  size_bytes: number;
}

/** A lower-cased file name with copies on two or more drives. */
export interface CrossDriveDuplicate {
  filename: string;
  /** Every copy, so a drive may appear more than once. */
  drives: DriveCopy[];
  total_copies: number;
  wasted_bytes: number;
}

export interface MissingFile {
  filename: string;
  original_path: string;
  size_bytes: number;
  media_type: string;
}

/** The answer of detect_missing_files. */
export interface MissingFilesReport {
  drive_name: string;
  scan_id: string;
  scanned_at: string;
  total_in_scan: number;
  still_present: number;
  missing: MissingFile[];
}
