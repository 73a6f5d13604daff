// The failed items of a batch as the views list them: the file or folder,
// the reason the command gave, the first 100 of them and "… and N more".
import { formatCount } from "@/lib/format";

export interface FailedItem {
  /** The file or folder the line is about; "" when no item the view sent can be named. */
  name: string;
  /** The command's own line, unchanged. */
  reason: string;
}

/** How many failed items a list shows. */
export const FAILED_ITEMS_SHOWN = 100;

/** The items a list shows and how many of `total` it leaves out. */
export function cutFailedItems(
  items: readonly FailedItem[],
  total: number = items.length,
  limit: number = FAILED_ITEMS_SHOWN,
): { shown: readonly FailedItem[]; more: number } {
  const shown = items.slice(0, limit);
  return { shown, more: Math.max(0, total - shown.length) };
}

/** "… and 42 more", or null when every item is shown. */
export function moreFailedText(more: number, locale?: string): string | null {
  return more > 0 ? `… and ${formatCount(more, locale)} more` : null;
}

/** Failed items paired with what the view sent. */
export interface PairedFailures {
  /** One per line, in the command's order. */
  items: FailedItem[];
  /** The places (in `sent`) of the items some line was paired with, ascending. */
  failed: number[];
  /** True when some line could not be paired with anything sent. */
  unpaired: boolean;
}

/**
 * Pairs a batch's error lines with the items that were sent. The command
 * writes one line per failed item, in the order the items were sent, so each
 * line belongs to a later item than the line before it. Lines are paired from
 * the last one backwards with the latest item not yet paired that `matches`:
 * when two items could have given the same line (two files of one name
 * moved into one folder), it is the later one that found the name taken. A
 * line that matches nothing keeps an empty name.
 */
export function pairFailures<T>(
  sent: readonly T[],
  lines: readonly string[],
  matches: (item: T, line: string) => boolean,
  nameOf: (item: T) => string,
): PairedFailures {
  const items: FailedItem[] = lines.map((reason) => ({ name: "", reason }));
  const failed: number[] = [];
  let unpaired = false;
  let next = sent.length - 1;
  for (let line = lines.length - 1; line >= 0; line -= 1) {
    const reason = lines[line] ?? "";
    let place = next;
    while (place >= 0 && !matches(sent[place] as T, reason)) place -= 1;
    if (place < 0) {
      unpaired = true;
      continue;
    }
    items[line] = { name: nameOf(sent[place] as T), reason };
    failed.push(place);
    next = place - 1;
  }
  return { items, failed: failed.reverse(), unpaired };
}

/** A command's error lines as failed items, when each line names its own item. */
export function failedLines(lines: readonly string[]): FailedItem[] {
  return lines.map((reason) => ({ name: "", reason }));
}

/**
 * Error lines of the form "{path}: {reason}" as failed items, split at the
 * last ": " (a reason holds none, a path may); a line without one is all reason.
 */
export function pathReasonLines(lines: readonly string[]): FailedItem[] {
  return lines.map((line) => {
    const split = line.lastIndexOf(": ");
    return split < 0 ? { name: "", reason: line } : { name: line.slice(0, split), reason: line.slice(split + 2) };
  });
}

export interface BatchToast {
  type: "success" | "warning";
  message: string;
}

/** A batch's toast: the text, with ", {failed} failed" and kind warning when anything failed. */
export function batchToast(text: string, failed: number): BatchToast {
  return failed > 0 ? { type: "warning", message: `${text}, ${failed} failed` } : { type: "success", message: text };
}
