// What a folder merge did, as the Clean Up view and the Cleanup Wizard show
// it: the command's own answers, and what stayed behind in a merged folder
// because its name was taken in the folder merged into.
import type { FailedItem } from "@/lib/failed-items";
import { formatCount } from "@/lib/format";
import { baseName, joinPath } from "@/lib/picker";
import { PROFILE_KEEPS_OLD_PATHS } from "@/lib/renames";

const MERGED_INTO_EXISTING = /^Merged \d+ files into existing folder /u;
const MERGED_NOTHING = /^Merged 0 files into existing folder /u;
const NOTHING_TO_RENAME = /^Nothing to rename: /u;

/** Said after a merge: it records no undo entry, so Undo Last Action would revert an older change. */
const MERGE_NOT_UNDONE = "This merge cannot be undone.";

/** True when a rename-or-merge answer reports a merge into an existing folder (not a rename). */
export function isMergeAnswer(answer: string): boolean {
  return MERGED_INTO_EXISTING.test(answer);
}

/**
 * How a refused rename is shown: a warning when the folder already had the
 * name asked for (nothing was wrong, nothing changed), else an error.
 */
export function renameFailureType(text: string): "warning" | "error" {
  return NOTHING_TO_RENAME.test(text) ? "warning" : "error";
}

/**
 * The question asked before a batch of folders is merged into the folder
 * named `target`: how many folders merge, what happens to a name already
 * taken, and that the merge is not undone.
 */
export function mergeQuestion(count: number, target: string, locale?: string): string {
  return (
    `Merge ${formatCount(count, locale)} folder${count === 1 ? "" : "s"} into "${target}"?\n\n` +
    "Their files move into it; a file whose name is taken there stays where it is. " +
    "Undo Last Action does not reverse a merge."
  );
}

/** One rename-or-merge answer as shown: a merge's own text; a rename (answered with the new path) as "Renamed → {name}". */
export function mergeAnswerText(answer: string): string {
  return isMergeAnswer(answer) ? answer : `Renamed → ${baseName(answer)}`;
}

/**
 * What stayed in `folder` after it was merged into `target`, from the file
 * names still in it (`left`) and those in the target (`inTarget`): each file
 * with whether its name was taken there. A folder that stayed without a file
 * in it kept sub-folders: it is named itself.
 */
export function leftBehindItems(
  folder: string,
  target: string,
  left: readonly string[],
  inTarget: readonly string[],
): FailedItem[] {
  if (left.length === 0) return [{ name: folder, reason: `Not emptied: sub-folders stayed, not moved into ${target}` }];
  const taken = new Set(inTarget);
  return left.map((name) => ({
    name: joinPath(folder, name),
    reason: taken.has(name) ? `Name already taken in ${target}` : `Not moved into ${target}`,
  }));
}

export interface MergeReport {
  type: "success" | "warning";
  message: string;
}

/**
 * The toast of a merge: the answers joined by "; " (`nothingDone` when there
 * is none), then how many items stayed behind and how many folders failed; a
 * warning when anything stayed or failed. When a folder was renamed or a
 * file moved, it goes on to say that the drive's profile keeps the old paths
 * until the next scan; when any answer is a merge into an existing folder,
 * it ends by saying that the merge cannot be undone.
 */
export function mergeReport(
  answers: readonly string[],
  leftBehind: number,
  failed: number,
  nothingDone: string,
): MergeReport {
  let message = answers.length > 0 ? answers.map(mergeAnswerText).join("; ") : nothingDone;
  if (leftBehind > 0) message += `; ${leftBehind} left behind`;
  if (failed > 0) message += `, ${failed} failed`;
  const notes: string[] = [];
  if (answers.some((answer) => !MERGED_NOTHING.test(answer))) notes.push(PROFILE_KEEPS_OLD_PATHS);
  if (answers.some(isMergeAnswer)) notes.push(MERGE_NOT_UNDONE);
  if (notes.length > 0) message += `. ${notes.join(" ")}`;
  return { type: leftBehind > 0 || failed > 0 ? "warning" : "success", message };
}
