import { expect, test } from "vitest";
import { nextTrapIndex } from "@/hooks/use-focus-trap";

test.each([
  ["Tab moves on", 0, 3, false, 1],
  ["Tab from the last goes round to the first", 2, 3, false, 0],
  ["Shift+Tab from the first goes round to the last", 0, 3, true, 2],
  ["Shift+Tab moves back", 2, 3, true, 1],
  ["Tab with the focus outside goes to the first", -1, 3, false, 0],
  ["Shift+Tab with the focus outside goes to the last", -1, 3, true, 2],
  ["one element keeps the focus", 0, 1, false, 0],
  ["nothing to focus", -1, 0, false, -1],
])("%s", (_name, current, count, backwards, next) => {
  expect(nextTrapIndex(current, count, backwards)).toBe(next);
});
