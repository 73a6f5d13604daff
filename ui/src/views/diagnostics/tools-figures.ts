// Figures of the Drive Health view's Speed Test, Small Files and VirtualDJ
// tabs, kept pure for table tests.
import { mediaTypeName } from "@/lib/format";
import { numberField, type FieldCheck } from "@/lib/form-fields";
import type { SpeedTestResult } from "@/types/records";
import type { BrokenPathsReport, PathFixResult, PathMapping, SmallFile, SmallFilesReport } from "@/types/diagnostics-tools";

export type Tone = "success" | "blue" | "yellow" | "danger";

/** The speed at which a speed bar is full, in MB/s. */
const FULL_BAR_MBPS = 500;

/** How much of a speed bar a speed fills, in per cent: min(100, speed / 500 × 100). */
export function speedBarPercent(speedMbps: number): number {
  return Math.max(0, Math.min(100, (speedMbps / FULL_BAR_MBPS) * 100));
}

export interface RatingShown {
  rating: "Excellent" | "Good" | "Slow" | "Critical";
  mark: string;
  tone: Tone;
}

const RATINGS: Record<string, RatingShown> = {
  Excellent: { rating: "Excellent", mark: "🟢", tone: "success" },
  Good: { rating: "Good", mark: "🔵", tone: "blue" },
  Slow: { rating: "Slow", mark: "🟡", tone: "yellow" },
  Critical: { rating: "Critical", mark: "🔴", tone: "danger" },
};

/** A speed test's rating as its card shows it; a rating it does not know reads as "Critical". */
export function ratingShown(result: Pick<SpeedTestResult, "rating">): RatingShown {
  return (Object.hasOwn(RATINGS, result.rating) ? RATINGS[result.rating] : undefined) ?? (RATINGS.Critical as RatingShown);
}

/** How many small files the table shows. */
export const SHOWN_SMALL_FILES = 500;

export interface TypeLine {
  mediaType: string;
  label: string;
  count: number;
  totalBytes: number;
}

/** What the Small Files tab shows of an answer: the figures, and only the rows it draws. */
export interface SmallFilesShown {
  thresholdMb: number;
  totalFound: number;
  totalBytes: number;
  /** Largest count first; equal counts in the answer's order. */
  types: TypeLine[];
  /** The first SHOWN_SMALL_FILES files. */
  files: SmallFile[];
  /** More files were found than the table shows. */
  cut: boolean;
}

/**
 * The Small Files tab's figures, made once when the answer arrives, so that
 * an answer of half a million files costs the render nothing but 500 rows.
 */
export function smallFilesShown(report: SmallFilesReport): SmallFilesShown {
  const types = Object.entries(report.by_type).map(([mediaType, total]) => ({
    mediaType,
    label: mediaTypeName(mediaType),
    count: total.count,
    totalBytes: total.total_bytes,
  }));
  types.sort((a, b) => b.count - a.count);
  return {
    thresholdMb: report.threshold_mb,
    totalFound: report.total_found,
    totalBytes: report.total_bytes,
    types,
    files: report.files.slice(0, SHOWN_SMALL_FILES),
    cut: report.files.length > SHOWN_SMALL_FILES,
  };
}

/** The Max size field's check: a number of at least 0.1 (MB). */
export function thresholdCheck(text: string): FieldCheck<number> {
  return numberField(text, { name: "Max size (MB)", min: 0.1 });
}

/** The threshold the field holds, or null when it holds no size the search takes (at least 0.1 MB). */
export function thresholdMb(text: string): number | null {
  const check = thresholdCheck(text);
  return check.ok ? check.value : null;
}

/** The Health tile: the share of entries whose files exist, "N/A" without entries. */
export function healthText(report: Pick<BrokenPathsReport, "ok_count" | "total_entries">): string {
  if (report.total_entries === 0) return "N/A";
  return `${Math.round((report.ok_count / report.total_entries) * 100)}%`;
}

/**
 * The suggested new name of each broken folder: the first of `names` that
 * equals the folder's name apart from letter case without being the same
 * text; "" where there is none.
 */
export function suggestedNames(folders: readonly string[], names: readonly string[]): string[] {
  const lowered = names.map((name) => name.toLowerCase());
  return folders.map((folder) => {
    const key = folder.toLowerCase();
    const index = lowered.findIndex((name, at) => name === key && names[at] !== folder);
    return index < 0 ? "" : (names[index] as string);
  });
}

export interface FolderRename {
  folder: string;
  newName: string;
}

/**
 * The mappings of "Fix Paths": one per folder given a new name that differs
 * from its own, each prefix the drive path (with "/" added when it has none
 * at its end), the name and "/".
 */
export function pathMappings(drivePath: string, renames: readonly FolderRename[]): PathMapping[] {
  const root = drivePath.endsWith("/") ? drivePath : `${drivePath}/`;
  return renames
    .filter(({ folder, newName }) => newName !== "" && newName !== folder)
    .map(({ folder, newName }) => ({ old_prefix: `${root}${folder}/`, new_prefix: `${root}${newName}/` }));
}

/** "{count} broken path", "paths" unless the count is 1. */
export function brokenPathsText(count: number, countText: string): string {
  return `${countText} broken ${count === 1 ? "path" : "paths"}`;
}

/**
 * The lines of a repair that updated no entry, one for each mapping sent:
 * "No entries matched {old prefix}". None when any entry was updated, which
 * is the success the result box reports.
 */
export function unmatchedLines(result: Pick<PathFixResult, "paths_updated">, mappings: readonly PathMapping[]): string[] {
  if (result.paths_updated > 0) return [];
  return mappings.map((mapping) => `No entries matched ${mapping.old_prefix}`);
}
