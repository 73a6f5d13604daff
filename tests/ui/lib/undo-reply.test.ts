import { expect, test } from "vitest";
import { undoRefusalType, undoReplyType } from "@/lib/undo-reply";

test.each([
  ["Undone: trash → /media/dj/Drive/Old Stuff", "success"],
  ["Undone: rename → /media/dj/Drive/Musik", "success"],
  ["Nothing to restore: /media/dj/Drive/.kelv_trash/Old_140509 is no longer there", "warning"],
  ["Nothing to restore: /media/dj/Drive/Old Stuff is already in place", "warning"],
  // A path that merely contains the word is no success.
  ["Nothing to restore: /media/dj/Undone: x is no longer there", "warning"],
])("%s is shown as %s", (answer, type) => {
  expect(undoReplyType(answer)).toBe(type);
});

test.each([
  ["The drive's undo record cannot be read: /media/dj/Drive/.kelv_undo_manifest.json (larger than 16 MiB)", "warning"],
  ["Restore failed: /media/dj/Drive/notes.txt: Not a directory (os error 20)", "error"],
  [
    "Nothing was restored: the drive's undo record could not be written: /media/dj/Drive/.kelv_undo_manifest.json: No space left on device (os error 28)",
    "error",
  ],
  ["The wizard's own trash is not a drive: /media/dj/Drive/.kelv_trash", "error"],
])("a refused undo %s is shown as %s", (text, type) => {
  expect(undoRefusalType(text)).toBe(type);
});
