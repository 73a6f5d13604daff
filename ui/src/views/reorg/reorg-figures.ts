// Pure figures and texts of the Reorganize view: the flatten tool's texts,
// the excluded-folder list, and the totals of a reorganisation's phases.
import { pairFailures, type FailedItem } from "@/lib/failed-items";
import { formatCount } from "@/lib/format";
import { baseName, joinPath } from "@/lib/picker";
import type { ToastType } from "@/hooks/use-toast";
import type { FlattenResult, PhaseResult, PlannedMove, ReorgPhase, ReorgSimulation } from "@/types/reorg";

/** The stages of a full drive reorganisation, in the order they are met. */
export type ReorgStage = "select" | "planning" | "review" | "simulate" | "execute" | "done";

/** The excluded folder names a reorganisation starts with. */
export const DEFAULT_EXCLUDED: readonly string[] = ["karaoke"];

/**
 * The last component of a path, separators at its end not counting
 * ("/media/dj/Mixes/" gives "Mixes"); the path itself when it has no
 * component ("/" stays "/").
 */
export function lastPathComponent(path: string): string {
  return baseName(path) || path;
}

/** The question asked before a flatten. */
export function flattenQuestion(folderPath: string): string {
  return (
    `Flatten "${lastPathComponent(folderPath)}"?\n\n` +
    "All files in subfolders will be moved to the root level. " +
    "Empty folders and junk files (Thumbs.db, .DS_Store, ._*) will be removed."
  );
}

/** The toast after a flatten: a warning when some file could not be moved. */
export function flattenToast(result: FlattenResult): { type: ToastType; message: string } {
  return {
    type: result.errors.length > 0 ? "warning" : "success",
    message: `Flattened! ${result.files_moved} files moved, ${result.dirs_removed} folders removed`,
  };
}

/** The result box's line after the count of moved files: " files moved ( … ) | … folders removed". */
export function flattenResultTail(result: FlattenResult): string {
  let text = " files moved";
  if (result.collisions_renamed > 0) text += ` (${result.collisions_renamed} renamed for collisions)`;
  if (result.duplicates_skipped > 0) text += ` | ${result.duplicates_skipped} duplicates skipped`;
  if (result.junk_removed > 0) text += ` | ${result.junk_removed} junk removed`;
  return `${text} | ${result.dirs_removed} folders removed`;
}

/** The excluded list after "Add": the trimmed text appended unless empty or already listed. */
export function addExcluded(excluded: readonly string[], text: string): string[] {
  const name = text.trim();
  if (name === "" || excluded.includes(name)) return [...excluded];
  return [...excluded, name];
}

/** The question asked before every phase of a plan is executed. */
export function executeQuestion(simulation: ReorgSimulation, phases: number, locale?: string): string {
  return (
    `Move ${formatCount(simulation.total_moves, locale)} files in ${formatCount(phases, locale)} phases?\n\n` +
    "The application does not undo these moves: files stay where they are moved."
  );
}

/** The toast after one phase: a warning naming the failures when any move failed. */
export function phaseToast(result: PhaseResult): { type: ToastType; message: string } {
  const moved = `${result.phase_name}: moved ${result.moved} files`;
  if (result.failed > 0) return { type: "warning", message: `${moved}, ${result.failed} failed` };
  return { type: "success", message: moved };
}

/** Whether `line` is execute_reorg_phase's error for `move`. */
function isMoveError(move: PlannedMove, line: string): boolean {
  const { filename, destination_folder: folder } = move;
  if (line.startsWith("Outside the drive: ")) {
    const path = line.slice("Outside the drive: ".length);
    return path === move.source_path || path === folder || path === joinPath(folder, filename);
  }
  return (
    line === `Source missing: ${filename}` ||
    line === `Not a plain name: ${filename}` ||
    line.startsWith(`Cannot create ${folder}: `) ||
    line.startsWith(`${filename}: `)
  );
}

/** The failed moves of phases that answered, in phase order, each named by its source path. */
export function failedMoves(phases: readonly ReorgPhase[], results: ReadonlyMap<number, PhaseResult>): FailedItem[] {
  const items: FailedItem[] = [];
  phases.forEach((phase, index) => {
    const result = results.get(index);
    if (result === undefined || result.errors.length === 0) return;
    items.push(...pairFailures(phase.moves, result.errors, isMoveError, (move) => move.source_path).items);
  });
  return items;
}

/** The sums over the phases that returned a result. */
export interface ExecutionTotals {
  moved: number;
  skipped: number;
  failed: number;
  bytesMoved: number;
}

/** The totals of the phase results, in one pass. */
export function executionTotals(results: Iterable<PhaseResult>): ExecutionTotals {
  const totals: ExecutionTotals = { moved: 0, skipped: 0, failed: 0, bytesMoved: 0 };
  for (const result of results) {
    totals.moved += result.moved;
    totals.skipped += result.skipped;
    totals.failed += result.failed;
    totals.bytesMoved += result.bytes_moved;
  }
  return totals;
}

/**
 * The errors figure of a finished reorganisation: the failed moves and the
 * phases whose call was rejected, "Zero Errors" only when there were none
 * of either (a rejected phase moved nothing, so it is no success).
 */
export function errorsFigure(failedMoves: number, rejectedPhases: number): { value: string; label: string } {
  const errors = failedMoves + rejectedPhases;
  return errors === 0 ? { value: "0", label: "Zero Errors" } : { value: formatCount(errors), label: "Errors" };
}

/** How one row of the phase list is drawn. */
export type PhaseRowState = "done" | "done-with-failures" | "running" | "waiting";

export function phaseRowState(result: PhaseResult | undefined, running: boolean): PhaseRowState {
  if (result !== undefined) return result.failed > 0 ? "done-with-failures" : "done";
  return running ? "running" : "waiting";
}

/** The tree mark of a folder in the new structure: "└─" for the last, "├─" before it. */
export function treeMark(index: number, count: number): string {
  return index === count - 1 ? "└─" : "├─";
}
