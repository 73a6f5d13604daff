import { expect, test } from "vitest";
import { moveSelection } from "@/app/command-palette";

test.each([
  [0, 1, 5, 1],
  [4, 1, 5, 4],
  [0, -1, 5, 0],
  [3, -1, 5, 2],
  [0, 1, 0, 0],
  [0, 1, 1, 0],
] as const)("from %d by %d in %d rows: %d", (selected, step, count, next) => {
  expect(moveSelection(selected, step, count)).toBe(next);
});
