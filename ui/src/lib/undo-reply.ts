// How the answer of Undo Last Action is shown (the Cleanup Wizard and the
// Clean Up view): "Undone: …" when the undo brought an item back, and
// "Nothing to restore: …" when it had nothing to bring back (the item was
// deleted from the drive's trash, or its change was never made). Only the
// first is a success. A refused undo is an error, but for a drive whose undo
// record cannot be read: the survey offers Undo for it so that the user
// learns of the record, and that answer is a warning.

const UNDONE = /^Undone: /u;

/** The toast type of an undo's answer: a success only when something came back. */
export function undoReplyType(answer: string): "success" | "warning" {
  return UNDONE.test(answer) ? "success" : "warning";
}

const UNREADABLE_RECORD = /^The drive's undo record cannot be read: /u;

/** The toast type of a refused undo: a warning for an undo record that cannot be read, else an error. */
export function undoRefusalType(text: string): "warning" | "error" {
  return UNREADABLE_RECORD.test(text) ? "warning" : "error";
}
