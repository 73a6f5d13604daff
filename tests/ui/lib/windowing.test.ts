import { describe, expect, test } from "vitest";
import { rowWindow } from "@/lib/windowing";

describe("rowWindow renders the rows in sight and a margin, and keeps the height of the others", () => {
  test.each([
    // count, scrollTop, viewport → start, end
    [100_000, 0, 500, 0, 20],
    [100_000, 5000, 500, 90, 120],
    [100_000, 5010, 500, 90, 121],
    [100_000, 4_999_500, 500, 99_980, 100_000],
    [15, 0, 500, 0, 15],
    [0, 0, 500, 0, 0],
    // A viewport not measured yet still renders the first rows.
    [100_000, 0, 0, 0, 20],
    // A scroll position past the end (the list just shrank) clamps to the list.
    [10, 9000, 500, 10, 10],
  ])("%i rows, scrolled %i in %i px: rows %i to %i", (count, scrollTop, viewportHeight, start, end) => {
    const shown = rowWindow({ count, rowHeight: 50, scrollTop, viewportHeight, overscan: 10 });
    expect(shown).toEqual({ start, end, before: start * 50, after: (count - end) * 50 });
  });
});
