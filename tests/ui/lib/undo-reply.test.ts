import { expect, test } from "vitest";
import { undoReplyType } from "@/lib/undo-reply";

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
