// Pure helpers of the Settings view: the texts it builds from records.
import { formatLocalDate, formatLocalDateTime } from "@/lib/dates";
import { formatCount } from "@/lib/format";
import type { DbStatsEntry, ScanListEntry } from "@/types/records";

/** "Linux — {processor}" for a build that knows its processor, else "Linux". */
export function platformLabel(processor: string | undefined): string {
  const trimmed = processor?.trim() ?? "";
  return trimmed === "" ? "Linux" : `Linux — ${trimmed}`;
}

/** The Drive select's option: "{drive} ({n} scans)". */
export function databaseOptionLabel(entry: DbStatsEntry, locale?: string): string {
  return `${entry.drive_name} (${formatCount(entry.scan_count, locale)} scans)`;
}

/** The Scan select's option: "{local date and time} — {count} files". */
export function scanOptionLabel(scan: ScanListEntry, locale?: string, timeZone?: string): string {
  return `${formatLocalDateTime(scan.scanned_at, locale, timeZone)} — ${formatCount(scan.total_files, locale)} files`;
}

export function deleteScanQuestion(driveName: string): string {
  return `Delete this scan from ${driveName}? This cannot be undone.`;
}

export function restoreQuestion(filename: string): string {
  return `Restore "${filename}" to its original location?`;
}

/** A download's percentage: round(received / total × 100), 0 while no total is known. */
export function downloadPercent(received: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.min(100, Math.round((received / total) * 100));
}

/** "Released {local date}" of an update's date. */
export function releasedLine(date: string, locale?: string, timeZone?: string): string {
  return `Released ${formatLocalDate(date, locale, timeZone)}`;
}
