// Pure helpers of the Corrupt Files view: its texts, the table's order, and
// the report as it stands after a quarantine or deletion.
import { formatCount } from "@/lib/format";
import type { CorruptFile, CorruptReport, FileActionResult, ScanProfile } from "@/types/records";

export type SortKey = "filename" | "size_bytes" | "extension" | "media_type";
export type SortDirection = "asc" | "desc";

export interface SortOrder {
  key: SortKey;
  direction: SortDirection;
}

export const DEFAULT_SORT: SortOrder = { key: "size_bytes", direction: "asc" };

/** "{drive} — {count} files ({count} corrupt)". */
export function profileOptionLabel(profile: ScanProfile, locale?: string): string {
  return `${profile.drive_name} — ${formatCount(profile.total_files, locale)} files (${formatCount(profile.corrupt_count, locale)} corrupt)`;
}

/** A click on a header: the current key reverses, another key starts ascending. */
export function nextSort(current: SortOrder, clicked: SortKey): SortOrder {
  if (current.key === clicked) return { key: clicked, direction: current.direction === "asc" ? "desc" : "asc" };
  return { key: clicked, direction: "asc" };
}

/**
 * The files in the table's order: size numerically, the texts by `compare`
 * (the locale's string order by default); files that compare equal keep the
 * report's order. A new array; the report is not touched.
 */
export function sortFiles(
  files: readonly CorruptFile[],
  order: SortOrder,
  compare: (a: string, b: string) => number = new Intl.Collator().compare,
): CorruptFile[] {
  const sign = order.direction === "asc" ? 1 : -1;
  const key = order.key;
  const byKey =
    key === "size_bytes"
      ? (a: CorruptFile, b: CorruptFile) => a.size_bytes - b.size_bytes
      : (a: CorruptFile, b: CorruptFile) => compare(a[key], b[key]);
  return [...files].sort((a, b) => sign * byKey(a, b));
}

/** The keys of a tally with their counts, largest count first (equal counts by key). */
export function tallyChips(tally: Readonly<Record<string, number>>): [string, number][] {
  return Object.entries(tally).sort(([keyA, a], [keyB, b]) => b - a || (keyA < keyB ? -1 : keyA > keyB ? 1 : 0));
}

/** "s" when `n` is above one. */
function plural(n: number): string {
  return n > 1 ? "s" : "";
}

export function batchQuarantineQuestion(n: number): string {
  return `Move ${n} file${plural(n)} to quarantine?\n\nFiles will be moved to ~/.velmaris/quarantine/`;
}

export function batchDeleteQuestion(n: number): string {
  return `PERMANENTLY DELETE ${n} file${plural(n)}?\n\nThis cannot be undone.`;
}

export function rowQuarantineQuestion(filename: string): string {
  return `Move "${filename}" to quarantine?`;
}

export function rowDeleteQuestion(filename: string): string {
  return `PERMANENTLY DELETE "${filename}"?\n\nThis cannot be undone.`;
}

/** The selected files in the report's order: the order their paths are sent in. */
export function selectedInReportOrder(report: CorruptReport, selected: ReadonlySet<string>): CorruptFile[] {
  return report.files.filter((file) => selected.has(file.id));
}

/**
 * The report after a batch over `sent` (the files whose paths were sent, in
 * that order) answered with `results` (one per path, same order): every sent
 * file whose result succeeded leaves, and total_count drops by the number of
 * distinct paths among the successful results. The other figures stay.
 */
export function afterBatch(
  report: CorruptReport,
  sent: readonly CorruptFile[],
  results: readonly FileActionResult[],
): CorruptReport {
  const gone = new Set<string>();
  const paths = new Set<string>();
  sent.forEach((file, index) => {
    const result = results[index];
    if (result?.success !== true) return;
    gone.add(file.id);
    paths.add(result.path);
  });
  if (gone.size === 0) return report;
  return {
    summary: { ...report.summary, total_count: report.summary.total_count - paths.size },
    files: report.files.filter((file) => !gone.has(file.id)),
  };
}

/** The report after one file's action: the file leaves and total_count drops by one when it succeeded. */
export function afterSingle(report: CorruptReport, file: CorruptFile, result: FileActionResult): CorruptReport {
  if (!result.success) return report;
  return {
    summary: { ...report.summary, total_count: report.summary.total_count - 1 },
    files: report.files.filter((shown) => shown.id !== file.id),
  };
}

/** Whether any result succeeded. */
export function anySucceeded(results: readonly FileActionResult[]): boolean {
  return results.some((result) => result.success);
}
