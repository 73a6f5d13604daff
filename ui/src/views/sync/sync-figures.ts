// The sync view's own rules: which statuses count as what, and the texts
// made from them.
import { moreFailedText, pathReasonLines, type FailedItem } from "@/lib/failed-items";
import { formatCount } from "@/lib/format";
import type { PackageFile, ScanProfile, SyncPackagePreview, SyncPackageResult, SyncStatus } from "@/types/records";

/** Files of a package preview listed by name; the rest are counted. */
export const PACKAGE_FILES_LISTED = 100;

export const SAME_PATH_ERROR = "Source and destination cannot be the same path. Select different drives.";

/** A sync whose rsync is still copying. */
export function isInProgress(status: SyncStatus | undefined): boolean {
  return status === "running" || status === "resumed";
}

/** A sync that has ended, well or not: its panel stays until Dismiss. */
export function hasEnded(status: SyncStatus | undefined): boolean {
  return status === "completed" || status === "failed";
}

/** A poll's status after which there is nothing more to follow: ended, or interrupted. */
export function stopsPolling(status: SyncStatus): boolean {
  return hasEnded(status) || status === "paused";
}

/** Whether the progress panel replaces the pickers and the dry run. */
export function showsProgressPanel(status: SyncStatus | undefined): boolean {
  return isInProgress(status) || hasEnded(status);
}

/** The progress panel's heading. */
export function progressHeading(status: SyncStatus): string {
  switch (status) {
    case "resumed":
      return "Sync Resumed (via nohup)";
    case "completed":
      return "Sync Complete";
    case "failed":
      return "Sync Failed";
    default:
      return "Sync Running (via nohup)";
  }
}

/** A status as shown: its first "_" as a space ("dry_run" → "dry run"). */
export function statusLabel(status: string): string {
  return status.replace("_", " ");
}

/** The note under a running sync; "—" when the record has no pid. */
export function processNote(pid: number | null): string {
  return `Process running via nohup (PID: ${pid ?? "—"}). Safe to close the app — sync will continue in the background.`;
}

/** The question before the panel of a sync in progress is dismissed. */
export const DISMISS_RUNNING_QUESTION =
  "Dismiss this sync? If rsync still runs, it goes on copying unwatched: the app will no longer show its progress or its end.";

/** rsync's error lines a failed sync's panel lists (the poll's answer holds no more). */
export const FAILED_SYNC_LINES = 20;

/** The dry run's warning about what rsync reported it could not read, place or remove. */
export function dryRunWarning(count: number): string {
  return count === 1
    ? "rsync reported 1 problem: what it names is not counted above and will not be copied."
    : `rsync reported ${formatCount(count)} problems: what they name is not counted above and will not be copied.`;
}

/** "… and {n} more" below `listed` lines of `total`; null when every one is listed. */
export function moreLines(listed: number, total: number): string | null {
  return moreFailedText(total - listed);
}

/** The current file's percentage as shown beside it ("5%"); empty before rsync gives one. */
export function percentLabel(percent: number | null): string {
  return percent === null ? "" : `${percent}%`;
}

/** The interrupted banner's line about the files already copied. */
export function alreadyCopiedLine(filesTransferred: number): string {
  return `${formatCount(filesTransferred)} files already copied — rsync will skip these and continue with remaining files.`;
}

/** "{source} → {destination}". */
export function direction(source: string, destination: string): string {
  return `${source} → ${destination}`;
}

/** A drive choice of the package tab: "{drive_name} — {count} files". */
export function packageProfileLabel(profile: ScanProfile): string {
  return `${profile.drive_name} — ${formatCount(profile.total_files)} files`;
}

export interface PackageFileList {
  listed: PackageFile[];
  /** Files of the package beyond those listed; 0 when every one is listed. */
  more: number;
}

/** The files a preview lists by name, and how many more the package holds. */
export function packageFileList(preview: SyncPackagePreview): PackageFileList {
  const listed = preview.files.slice(0, PACKAGE_FILES_LISTED);
  const total = Math.max(preview.files_to_copy, preview.files.length);
  return { listed, more: Math.max(0, total - listed.length) };
}

/** The files a package build could not copy, each with its reason; `total` counts those not listed too. */
export function packageFailures(result: SyncPackageResult): { items: FailedItem[]; total: number } {
  const items = pathReasonLines(result.errors);
  return { items, total: Math.max(items.length, result.files_failed) };
}

/** The missing files a package leaves out because the scan marked them corrupt; null when none. */
export function corruptLeftOutNote(count: number, locale?: string): string | null {
  if (count === 0) return null;
  const files = count === 1 ? "file" : "files";
  return `${formatCount(count, locale)} missing ${files} marked corrupt ${count === 1 ? "is" : "are"} left out of the package.`;
}
