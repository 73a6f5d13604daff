// How the answer of Undo Last Action is shown (the Cleanup Wizard and the
// Clean Up view): "Undone: …" when the undo brought an item back, and
// "Nothing to restore: …" when it had nothing to bring back (the item was
// deleted from the drive's trash, or its change was never made). Only the
// first is a success.

const UNDONE = /^Undone: /u;

/** The toast type of an undo's answer: a success only when something came back. */
export function undoReplyType(answer: string): "success" | "warning" {
  return UNDONE.test(answer) ? "success" : "warning";
}
