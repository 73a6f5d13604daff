// The Move & Organize view's own texts and figures, apart from its tabs.
import { pairFailures, type FailedItem } from "@/lib/failed-items";
import { formatCount, formatSize } from "@/lib/format";
import { baseName, joinPath } from "@/lib/picker";
import type { ToastType } from "@/hooks/use-toast";
import type { ScanProfile } from "@/types/records";
import type { BulkMoveResult, CrossDriveDuplicate, FolderTemplate, MoveRequest, TemplateResult } from "@/types/file-manager";

/** How many rows of a long answer the Cross-Drive Duplicates and Missing Files tabs list. */
export const SHOWN_ROWS = 200;

export interface ToastText {
  type: ToastType;
  message: string;
}

/** "n file" or "n files", the count grouped. */
export function filesText(count: number, locale?: string): string {
  return `${formatCount(count, locale)} ${count === 1 ? "file" : "files"}`;
}

/** The file picker's caption: "3 files selected", or its prompt with none picked. */
export function pickedFilesLabel(count: number, locale?: string): string {
  return count === 0 ? "Select files to move..." : `${filesText(count, locale)} selected`;
}

/** The move button: "Move 1 File", "Move 3 Files". */
export function moveButtonLabel(count: number, locale?: string): string {
  return `Move ${formatCount(count, locale)} ${count === 1 ? "File" : "Files"}`;
}

/** Open dialogs answer one path or a list; the picked files as a list (none when cancelled). */
export function pickedPaths(answer: string | string[] | null): string[] | null {
  if (answer === null) return null;
  return typeof answer === "string" ? [answer] : answer;
}

/** One request per picked file, all into `folder`. */
export function moveRequests(files: readonly string[], folder: string): MoveRequest[] {
  return files.map((source_path) => ({ source_path, destination_folder: folder }));
}

export function bulkMoveToast(result: BulkMoveResult, locale?: string): ToastText {
  const moved = `Moved ${formatCount(result.moved, locale)} files`;
  if (result.failed > 0) return { type: "warning", message: `${moved}, ${formatCount(result.failed, locale)} failed` };
  return { type: "success", message: moved };
}

/** Whether `line` is bulk_move_files' error for `request`. */
function isBulkMoveError(request: MoveRequest, line: string): boolean {
  const { source_path: source, destination_folder: folder } = request;
  return (
    line === `Not found: ${source}` ||
    line.startsWith(`Cannot create ${folder}: `) ||
    line === `Already exists: ${joinPath(folder, baseName(source))}` ||
    line.startsWith(`Failed: ${source} \u2014 `)
  );
}

/**
 * A bulk move's failures, each named by the file it was about, and the
 * picked files to keep for another try: those that failed, or all of them
 * when some line names no file that was sent.
 */
export function bulkMoveFailures(
  requests: readonly MoveRequest[],
  result: BulkMoveResult,
): { items: FailedItem[]; keep: string[] } {
  const paired = pairFailures(requests, result.errors, isBulkMoveError, (request) => request.source_path);
  const kept = paired.unpaired ? requests : paired.failed.map((place) => requests[place] as MoveRequest);
  return { items: paired.items, keep: kept.map((request) => request.source_path) };
}

/** The option text of a drive in the Organize and Missing Files choices. */
export function driveFilesLabel(profile: ScanProfile, locale?: string): string {
  return `${profile.drive_name} — ${formatCount(profile.total_files, locale)} files`;
}

export function templateLabel(template: FolderTemplate): string {
  return `${template.name} — ${template.description}`;
}

export function organizeQuestion(profile: ScanProfile, locale?: string): string {
  return `Reorganize ${formatCount(profile.total_files, locale)} files using this template? Files will be moved on disk.`;
}

/**
 * The toast after a template was applied: "Organized {n} files, {m} already in
 * place" counting only the files that lay in their folder, then the skipped
 * files that were not found (a drive not connected, files gone since the
 * scan) and those left where they were (a name taken at the destination, a
 * karaoke half kept with its pair), each when there are any, and ", {n}
 * failed". A warning when any file failed or was not found.
 */
export function organizeToast(result: TemplateResult, locale?: string): ToastText {
  let message = `Organized ${formatCount(result.organized, locale)} files, ${formatCount(result.already_in_place, locale)} already in place`;
  if (result.not_found > 0) message += `, ${formatCount(result.not_found, locale)} not found`;
  const left = Math.max(0, result.skipped - result.already_in_place - result.not_found);
  if (left > 0) message += `, ${formatCount(left, locale)} left where ${left === 1 ? "it was" : "they were"}`;
  const failed = result.errors.length;
  if (failed > 0) message += `, ${formatCount(failed, locale)} failed`;
  return { type: failed > 0 || result.not_found > 0 ? "warning" : "success", message };
}

export interface CrossDriveTotals {
  groups: number;
  copies: number;
  wastedBytes: number;
}

/** The three tiles of the Cross-Drive Duplicates tab, in one pass. */
export function crossDriveTotals(groups: readonly CrossDriveDuplicate[]): CrossDriveTotals {
  let copies = 0;
  let wastedBytes = 0;
  for (const group of groups) {
    copies += group.total_copies;
    wastedBytes += group.wasted_bytes;
  }
  return { groups: groups.length, copies, wastedBytes };
}

/**
 * "3 copies on 2 drives": the drives are counted by name, since one drive
 * can hold several copies of a name in different folders.
 */
export function copiesLine(group: CrossDriveDuplicate): string {
  const drives = new Set(group.drives.map((copy) => copy.drive_name)).size;
  return `${group.total_copies} copies on ${drives} drives`;
}

export function wastedLine(group: CrossDriveDuplicate): string {
  return `${formatSize(group.wasted_bytes)} wasted`;
}

/** "...and 42 more" below the first SHOWN_ROWS rows; null when all are shown. */
export function moreRowsText(total: number, locale?: string): string | null {
  return total > SHOWN_ROWS ? `...and ${formatCount(total - SHOWN_ROWS, locale)} more` : null;
}
