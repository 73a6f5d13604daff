// The compare view's own figures and texts.
import { utcDate } from "@/lib/dates";
import { formatCount, formatSize } from "@/lib/format";
import type {
  ComparisonResult,
  ExtensionDelta,
  FileEntry,
  FolderDelta,
  PairwiseMatch,
  SyncPackageResult,
  TypeComparison,
} from "@/types/records";

export type Tone = "success" | "yellow" | "blue" | "danger";

/** Files a comparison lists per difference; the counts beside them cover all. */
export const LISTED_FILES = 200;
/** Drives of a multi-drive comparison. */
export const FEWEST_SLOTS = 2;
export const MOST_SLOTS = 6;

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0;
}

function hasStrings(value: Record<string, unknown>, keys: readonly string[]): boolean {
  return keys.every((key) => typeof value[key] === "string");
}

function hasCounts(value: Record<string, unknown>, keys: readonly string[]): boolean {
  return keys.every((key) => isCount(value[key]));
}

function isListOf<T>(value: unknown, isItem: (item: unknown) => item is T): value is T[] {
  return Array.isArray(value) && value.every(isItem);
}

function isFileEntry(value: unknown): value is FileEntry {
  return (
    isRecord(value) &&
    hasStrings(value, ["filename", "extension", "media_type", "path"]) &&
    hasCounts(value, ["size_bytes"])
  );
}

function isTypeComparison(value: unknown): value is TypeComparison {
  return (
    isRecord(value) &&
    typeof value.media_type === "string" &&
    hasCounts(value, ["master_count", "compare_count"]) &&
    Number.isInteger(value.delta)
  );
}

function isFolderDelta(value: unknown): value is FolderDelta {
  return isRecord(value) && typeof value.folder === "string" && isCount(value.count);
}

function isExtensionDelta(value: unknown): value is ExtensionDelta {
  return isRecord(value) && typeof value.extension === "string" && isCount(value.count);
}

/**
 * A stored two-drive result, or null unless the value is a whole
 * ComparisonResult (every field of the right kind, its lists included): an
 * old or foreign value counts as none, like unreadable text.
 */
export function parseComparisonResult(value: unknown): ComparisonResult | null {
  if (!isRecord(value)) return null;
  const whole =
    hasStrings(value, ["master_name", "master_path", "master_scan_id", "compare_name", "compare_path", "compare_scan_id"]) &&
    hasCounts(value, [
      "master_total_files",
      "compare_total_files",
      "master_total_bytes",
      "compare_total_bytes",
      "matching_files",
      "missing_from_compare_count",
      "extra_on_compare_count",
      "total_unique_files",
    ]) &&
    typeof value.match_percentage === "number" &&
    Number.isFinite(value.match_percentage) &&
    isListOf(value.type_comparison, isTypeComparison) &&
    isListOf(value.missing_by_folder, isFolderDelta) &&
    isListOf(value.extra_by_folder, isFolderDelta) &&
    isListOf(value.missing_by_extension, isExtensionDelta) &&
    isListOf(value.extra_by_extension, isExtensionDelta) &&
    isListOf(value.missing_from_compare, isFileEntry) &&
    isListOf(value.extra_on_compare, isFileEntry);
  return whole ? (value as unknown as ComparisonResult) : null;
}

/** A match that counts as a full sync (and a complete multi-drive set). */
export function isFullMatch(percentage: number): boolean {
  return percentage >= 99.9;
}

/** The two lines of the two-drive summary box. */
export function comparisonSummary(result: ComparisonResult, locale?: string): [string, string] {
  const first = isFullMatch(result.match_percentage)
    ? `${result.compare_name} is fully synced with ${result.master_name}`
    : `${result.compare_name} is missing ${formatCount(result.missing_from_compare_count, locale)} songs from ${result.master_name}`;
  let second = `${result.match_percentage}% match — ${formatCount(result.matching_files, locale)} matching files`;
  if (result.extra_on_compare_count > 0) {
    second += `, ${formatCount(result.extra_on_compare_count, locale)} extra on ${result.compare_name}`;
  }
  return [first, second];
}

/** A type row's delta: "✓" when even, "+n" when the master has more, "-n" when it has fewer. */
export function deltaCell(delta: number, locale?: string): { text: string; tone: Tone } {
  if (delta === 0) return { text: "✓", tone: "success" };
  if (delta > 0) return { text: `+${formatCount(delta, locale)}`, tone: "yellow" };
  return { text: formatCount(delta, locale), tone: "blue" };
}

/** "File List (showing {shown} of {total})" and the line for the files not listed, if any. */
export function fileListLines(listed: number, total: number, locale?: string): { heading: string; more: string | null } {
  return {
    heading: `File List (showing ${Math.min(listed, LISTED_FILES)} of ${formatCount(total, locale)})`,
    more: listed < total ? `...and ${formatCount(total - listed, locale)} more files` : null,
  };
}

/** "...and {n} more" for a list of `listed` files of `total`, or null when all are listed. */
export function moreLine(listed: number, total: number, locale?: string): string | null {
  return listed < total ? `...and ${formatCount(total - listed, locale)} more` : null;
}

/** The name of the missing-files download: the compared drive and today's UTC date. */
export function missingFilesFileName(result: ComparisonResult, now: Date): string {
  return `missing-files-${result.compare_name}-${utcDate(now)}.txt`;
}

/**
 * The missing-files download: a heading, then each listed missing file's path
 * (or name), and a last line for the missing files the result does not list.
 */
export function missingFilesText(result: ComparisonResult, generatedAt: string, locale?: string): string {
  const listed = result.missing_from_compare.length;
  const total = result.missing_from_compare_count;
  const lines = [
    `Missing files on ${result.compare_name} (vs ${result.master_name})`,
    `${formatCount(total, locale)} files`,
    `Generated: ${generatedAt}`,
    "─".repeat(50),
    ...result.missing_from_compare.map((file) => (file.path === "" ? file.filename : file.path)),
  ];
  if (listed < total) lines.push(`… and ${formatCount(total - listed, locale)} more not listed`);
  return lines.join("\n");
}

/**
 * The folder dialog's title and the question before copying the missing
 * files; `toCopy` is what the copy takes (the missing files not marked corrupt).
 */
export function copyPrompts(
  result: ComparisonResult,
  folder: string,
  toCopy: number,
  locale?: string,
): { title: string; question: string } {
  const count = formatCount(toCopy, locale);
  return {
    title: `Select destination to copy ${count} missing files`,
    question:
      `Copy ${count} missing files from ${result.master_name} to ${folder}?\n\n` +
      `Source: ${result.master_path}\nDestination: ${folder}\n\nThis may take a while for large file counts.`,
  };
}

/** "{n} missing files marked corrupt", singular for one. */
function corruptMissing(count: number, locale?: string): string {
  return `${formatCount(count, locale)} missing ${count === 1 ? "file" : "files"} marked corrupt`;
}

/** Before a copy: the missing files it leaves out, and why; null when none. */
export function corruptNote(corrupt: number, locale?: string): string | null {
  if (corrupt === 0) return null;
  return `${corruptMissing(corrupt, locale)} ${corrupt === 1 ? "is" : "are"} not copied: a package leaves corrupt files out.`;
}

/** What a finished copy reports, with the missing files it left out. */
export function copyResultText(copied: SyncPackageResult, locale?: string): string {
  let text = `Copied ${formatCount(copied.files_copied, locale)} files (${formatSize(copied.total_bytes_copied)})`;
  if (copied.files_failed > 0) text += `, ${copied.files_failed} errors`;
  if (copied.corrupt_left_out > 0) {
    text += `; ${corruptMissing(copied.corrupt_left_out, locale)} ${copied.corrupt_left_out === 1 ? "was" : "were"} left out`;
  }
  return text;
}

/** A matrix column head: names longer than 12 characters cut to 10 and "...". */
export function matrixHead(name: string): string {
  const characters = Array.from(name);
  return characters.length > 12 ? `${characters.slice(0, 10).join("")}...` : name;
}

/**
 * The match of drives `a` and `b` (places in the compared list, a ≠ b): the
 * pairwise entry for them in either order, 0 when there is none. The entries
 * come in the order (1,2), (1,3), ..., (2,3), ..., so the place finds them
 * also when two drives share a name.
 */
export function pairPercentage(pairwise: readonly PairwiseMatch[], drives: number, a: number, b: number): number {
  const [low, high] = a < b ? [a, b] : [b, a];
  const index = (low * (2 * drives - low - 1)) / 2 + (high - low - 1);
  return pairwise[index]?.match_percentage ?? 0;
}

/** A matrix cell's tone: from 95 success, from 80 yellow, else danger. */
export function matrixTone(percentage: number): Tone {
  if (percentage >= 95) return "success";
  if (percentage >= 80) return "yellow";
  return "danger";
}

/** A pairwise row's tone: from 99.9 success, from 95 yellow, else danger. */
export function pairTone(percentage: number): Tone {
  if (isFullMatch(percentage)) return "success";
  if (percentage >= 95) return "yellow";
  return "danger";
}

/**
 * The place in `profiles` of a drive the dashboard handed over: the profile
 * with its scan id and drive name (an imported copy shares its original's
 * scan id); null when the list no longer holds it.
 */
export function handOverIndex(
  profiles: readonly { scan_id: string; drive_name: string }[],
  drive: { scan_id: string; drive_name: string },
): number | null {
  const index = profiles.findIndex((profile) => profile.scan_id === drive.scan_id && profile.drive_name === drive.drive_name);
  return index < 0 ? null : index;
}
