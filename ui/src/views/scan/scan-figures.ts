// The scan view's pure figures and texts: progress stage and bar, shortened
// paths, folder-issue labels and fixes, the stored result, the report card.
import { formatCount, formatDuration, formatSize } from "@/lib/format";
import { isMergeAnswer, mergeReport } from "@/lib/merge-report";
import { PROFILE_KEEPS_OLD_PATHS, quotedName } from "@/lib/renames";
import type { FolderWarning, ScanResult } from "@/types/records";

/** The files at which the progress bar would be full (it stops at 95 %). */
export const PROGRESS_FULL_FILES = 200_000;

/** The stage line for `filesScanned` files found so far. */
export function progressStage(filesScanned: number): string {
  if (filesScanned < 1_000) return "Getting started...";
  if (filesScanned < 10_000) return "Scanning folders...";
  if (filesScanned < 50_000) return "Deep scanning...";
  if (filesScanned < 100_000) return "Large drive — keep going...";
  return "Massive library — almost there...";
}

/** The progress bar's width in per cent: n / 200,000, at most 95. */
export function progressPercent(filesScanned: number): number {
  return Math.min(95, (filesScanned / PROGRESS_FULL_FILES) * 100);
}

/**
 * `path` in at most about `max` characters (code points): unchanged when it
 * fits; with at most three "/"-parts, "..." and its last `max` characters;
 * else its first three parts, "/.../" and its last part.
 */
export function shortenPath(path: string, max: number): string {
  const chars = Array.from(path);
  if (chars.length <= max) return path;
  const parts = path.split("/");
  if (parts.length <= 3) return `...${chars.slice(-max).join("")}`;
  return `${parts.slice(0, 3).join("/")}/.../${parts[parts.length - 1]}`;
}

const ISSUE_LABELS: Record<string, string> = {
  trailing_space: "Trailing Space",
  leading_space: "Leading Space",
  trailing_dot: "Trailing Dot",
  leading_dot: "Hidden Folder",
  double_space: "Double Space",
  special_characters: "Special Characters",
  not_scanned: "Not Scanned",
};

/** The badge of a folder issue; an unknown issue shows its own text. */
export function folderIssueLabel(issue: string): string {
  return Object.hasOwn(ISSUE_LABELS, issue) ? (ISSUE_LABELS[issue] as string) : issue;
}

/** True for the issues that the view can fix by a rename. */
export function isFixableIssue(issue: string): boolean {
  return issue === "double_space" || issue === "trailing_space" || issue === "leading_space";
}

/**
 * The name with every white-space rule that `issues` name applied at once:
 * runs of white space made one space (double_space), trailing white space
 * removed (trailing_space), leading white space removed (leading_space).
 * Other issues change nothing. Null when the name would not change.
 */
export function fixedNameForIssues(issues: readonly string[], folderName: string): string | null {
  let fixed = folderName;
  if (issues.includes("double_space")) fixed = fixed.replace(/\s{2,}/gu, " ");
  if (issues.includes("trailing_space")) fixed = fixed.replace(/\s+$/u, "");
  if (issues.includes("leading_space")) fixed = fixed.replace(/^\s+/u, "");
  return fixed === folderName ? null : fixed;
}

/**
 * The toast of a Fix: "Fixed: {old} → {new}" with both names quoted and
 * their white space that matters marked, then that the drive's profile
 * still names the old paths. When the command's `answer` says the folder
 * was merged into an existing one of the new name, the merge's own report
 * follows instead (ending in that the merge cannot be undone).
 */
export function fixedToast(oldName: string, newName: string, answer = ""): string {
  const fixed = `Fixed: ${quotedName(oldName)} → ${quotedName(newName)}`;
  if (isMergeAnswer(answer)) return `${fixed}: ${mergeReport([answer], 0, 0, "").message}`;
  return `${fixed}. ${PROFILE_KEEPS_OLD_PATHS}`;
}

/** The fixed name for one fixable issue; null when not fixable or unchanged. */
export function fixedFolderName(issue: string, folderName: string): string | null {
  return fixedNameForIssues([issue], folderName);
}

/** `path` after the folder `from` was renamed to `to`: itself, or a path below it. */
export function renamedPath(path: string, from: string, to: string): string {
  if (path === from) return to;
  const prefix = from.endsWith("/") ? from : `${from}/`;
  return path.startsWith(prefix) ? `${to}/${path.slice(prefix.length)}` : path;
}

/** The path of the folder `path` renamed to `newName` within its parent. */
export function siblingPath(path: string, newName: string): string {
  const trimmed = path.length > 1 ? path.replace(/\/+$/u, "") : path;
  const slash = trimmed.lastIndexOf("/");
  return slash < 0 ? newName : `${trimmed.slice(0, slash + 1)}${newName}`;
}

/** The application's own folders on a drive, which the issue list leaves out. */
const OWN_FOLDER_PREFIX = ".kelv_";

/** The warnings listed under "Folder Name Issues": all but our own folders'. */
export function listedWarnings(warnings: readonly FolderWarning[]): FolderWarning[] {
  return warnings.filter((warning) => !warning.folder_name.startsWith(OWN_FOLDER_PREFIX));
}

const COUNT_FIELDS = [
  "total_files",
  "total_size_bytes",
  "karaoke_count",
  "music_video_count",
  "audio_count",
  "visual_count",
  "other_count",
  "corrupt_count",
  "scan_duration_ms",
  "resource_fork_files_skipped",
] as const;

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

function isFolderWarning(value: unknown): value is FolderWarning {
  return (
    isRecord(value) &&
    typeof value.path === "string" &&
    typeof value.folder_name === "string" &&
    typeof value.issue === "string" &&
    typeof value.description === "string"
  );
}

/** A stored scan result, or null when the value is not one (unreadable counts as none). */
export function parseScanResult(value: unknown): ScanResult | null {
  if (!isRecord(value)) return null;
  if (typeof value.drive_name !== "string" || typeof value.drive_path !== "string") return null;
  if (!COUNT_FIELDS.every((field) => typeof value[field] === "number" && Number.isFinite(value[field]))) return null;
  if (!Array.isArray(value.folder_warnings) || !value.folder_warnings.every(isFolderWarning)) return null;
  return value as unknown as ScanResult;
}

/** The warnings a result keeps when the whole of it does not fit local storage. */
export const KEPT_WHEN_SHORTENED = 500;

/**
 * No browser the interface runs in keeps more characters than this in one
 * origin's local storage (Chromium 10 MiB and WebKit 5 MiB, both counting two
 * bytes a character): a result whose JSON is longer is stored shortened at
 * once, without first writing out the whole of it only to see it refused.
 */
export const STORAGE_CHARACTER_LIMIT = 5_000_000;

/**
 * An estimate of the length of `result`'s JSON, without writing it: its
 * strings twice (which covers quotes and backslashes; names full of control
 * characters may come out longer) and a fixed share per field. It only
 * decides whether writing the whole result is worth trying.
 */
export function estimatedJsonLength(result: ScanResult): number {
  let length = 600 + 2 * (result.drive_name.length + result.drive_path.length);
  for (const warning of result.folder_warnings) {
    length += 80 + 2 * (warning.path.length + warning.folder_name.length + warning.issue.length + warning.description.length);
  }
  return length;
}

/** The true counts of a warning list that was stored shortened. */
export interface ShortenedWarnings {
  /** All warnings of the scan. */
  total: number;
  /** Those listed under "Folder Name Issues" (all but our own folders'). */
  listed: number;
}

/** A scan result as the scan view keeps it: whole, or with its warnings shortened. */
export interface KeptScan {
  result: ScanResult;
  shortened: ShortenedWarnings | null;
}

/**
 * The stored form of a result too large for local storage: its first `keep`
 * folder warnings, and under `shortened_lists` the true counts of the list.
 * Null when the list is no longer than `keep` (there is nothing to shorten).
 */
export function shortenedScanResult(result: ScanResult, keep = KEPT_WHEN_SHORTENED): Record<string, unknown> | null {
  if (result.folder_warnings.length <= keep) return null;
  const shortened: ShortenedWarnings = {
    total: result.folder_warnings.length,
    listed: listedWarnings(result.folder_warnings).length,
  };
  return { ...result, folder_warnings: result.folder_warnings.slice(0, keep), shortened_lists: { folder_warnings: shortened } };
}

function readShortened(value: unknown, kept: number): ShortenedWarnings | null {
  const lists = isRecord(value) ? value.folder_warnings : undefined;
  if (!isRecord(lists)) return null;
  const { total, listed } = lists;
  if (typeof total !== "number" || typeof listed !== "number") return null;
  if (!Number.isInteger(total) || !Number.isInteger(listed) || total < kept || listed > total) return null;
  return { total, listed };
}

/** The kept scan from its stored JSON value, or null when it is not one. */
export function parseKeptScan(value: unknown): KeptScan | null {
  const result = parseScanResult(value);
  if (result === null) return null;
  const { shortened_lists: lists, ...rest } = value as Record<string, unknown>;
  return { result: rest as unknown as ScanResult, shortened: readShortened(lists, result.folder_warnings.length) };
}

/** The content-tag counts that decide the three tag cards. */
export interface ContentTagFigures {
  dj_service: number;
  promo_pack: number;
  karaoke_video: number;
}

/** The three counts of `get_content_tag_counts`' answer; a missing count is 0. */
export function contentTagFigures(counts: unknown): ContentTagFigures {
  const read = (key: string) => {
    const value = isRecord(counts) ? counts[key] : undefined;
    return typeof value === "number" && Number.isFinite(value) ? value : 0;
  };
  return { dj_service: read("dj_service"), promo_pack: read("promo_pack"), karaoke_video: read("karaoke_video") };
}

export function hasContentTags(figures: ContentTagFigures): boolean {
  return figures.dj_service > 0 || figures.promo_pack > 0 || figures.karaoke_video > 0;
}

/** Music videos above which an untagged scan suggests a re-scan. */
export const RESCAN_HINT_MUSIC_VIDEOS = 100;

const RULE = "─".repeat(50);
const LABEL_WIDTH = 18;

export interface ReportCardContext {
  /** The local date and time of the report. */
  generatedAt: string;
  /** The true counts when the result's warnings were stored shortened. */
  shortened?: ShortenedWarnings | null;
  /** The application version; null while unknown ("?"). */
  version: string | null;
  /** The locale of counts; the page's when undefined. */
  locale?: string;
}

/** The report card's text: its lines joined by line feeds, ending with one. */
export function reportCardText(result: ScanResult, context: ReportCardContext): string {
  const count = (n: number) => formatCount(n, context.locale);
  const row = (label: string, value: string) => `${label.padEnd(LABEL_WIDTH, " ")}${value}`;
  const issues = result.folder_warnings.map((warning) => `${warning.issue}: ${warning.path}`);
  const notKept = (context.shortened?.total ?? 0) - result.folder_warnings.length;
  if (notKept > 0) issues.push(`... and ${count(notKept)} more, not kept after the scan (scan again for the full list)`);
  const lines = [
    "DRIVE REPORT CARD",
    "=".repeat(50),
    `Drive: ${result.drive_name}`,
    `Path: ${result.drive_path}`,
    `Scanned: ${context.generatedAt}`,
    `Scan Duration: ${formatDuration(result.scan_duration_ms)}`,
    "",
    RULE,
    "FILE INVENTORY",
    RULE,
    row("Total Files:", count(result.total_files)),
    row("Total Size:", formatSize(result.total_size_bytes)),
    row("Karaoke:", count(result.karaoke_count)),
    row("Music Videos:", count(result.music_video_count)),
    row("Audio:", count(result.audio_count)),
    row("Visuals:", count(result.visual_count)),
    row("Other:", count(result.other_count)),
    row("Corrupt/Suspect:", `${count(result.corrupt_count)}${result.corrupt_count > 0 ? " ⚠" : " ✓"}`),
    "",
    RULE,
    "FOLDER ISSUES",
    RULE,
    ...(issues.length > 0 ? issues : ["None found"]),
    "",
    RULE,
    `Generated by Velmaris v${context.version ?? "?"} — Ostrane Labs`,
    "",
  ];
  return lines.join("\n");
}

/** "drive-report-{drive}-{YYYY-MM-DD}.txt" with the UTC date of `now`. */
export function reportCardFileName(driveName: string, now: Date): string {
  return `drive-report-${driveName}-${now.toISOString().slice(0, 10)}.txt`;
}
