import type { WizardScanResult } from "@/types/records";

/** A survey of /media/dj/GIG with nothing to clean, 100 GiB used and 900 GiB free. */
export function cleanSurvey(): WizardScanResult {
  return {
    drive_path: "/media/dj/GIG",
    drive_name: "GIG",
    total_files: 0,
    total_size_bytes: 100 * 1024 ** 3,
    free_space_bytes: 900 * 1024 ** 3,
    junk: { system_folders: [], partial_downloads: [], empty_folders: [], total_junk_bytes: 0 },
    loose_files: { files: [], total_count: 0, total_bytes: 0 },
    folder_issues: { similar_folders: [], stale_folders: [], non_dj_folders: [], typo_folders: [], tiny_folders: [] },
    format_report: { outdated_formats: [], total_outdated_files: 0, total_outdated_bytes: 0 },
    speed_test: null,
    undo_available: false,
  };
}

/** `count` copies of `item`. */
export function times<T>(count: number, item: T): T[] {
  return Array.from({ length: count }, () => item);
}
