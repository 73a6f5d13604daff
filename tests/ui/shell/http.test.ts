import { expect, test } from "vitest";
import { attachSlice, detachLongLists, SLICE_ITEMS } from "@/shell/http";

const list = (count: number, tag: string) => Array.from({ length: count }, (_, index) => ({ tag, index }));

test.each([
  ["a scan answer with a long warning list", { drive_name: "A", folder_warnings: list(2 * SLICE_ITEMS + 7, "w") }, 3],
  ["a list as the whole answer", list(SLICE_ITEMS * 3, "x"), 3],
  ["lists at the limit stay whole", { a: list(SLICE_ITEMS, "a"), b: [] }, 0],
  ["long lists inside a short one", [{ files: list(SLICE_ITEMS + 1, "f") }, { files: list(5, "g") }], 2],
  [
    "a folder listing",
    { path: "/media", entries: list(SLICE_ITEMS * 5 + 1, "e").map(({ index }) => ({ name: `n${index}`, folder: false, usable: true })) },
    6,
  ],
  ["no lists at all", "text", 0],
  ["null", null, 0],
])("%s: in slices of at most SLICE_ITEMS, and back whole", (_name, value, slices) => {
  const sent = structuredClone(value);
  const { shell, slices: parts } = detachLongLists(sent);
  expect(parts).toHaveLength(slices);
  expect(parts.every((slice) => slice.items.length <= SLICE_ITEMS)).toBe(true);
  const received = structuredClone(shell);
  for (const slice of structuredClone(parts)) attachSlice(received, slice);
  expect(received).toEqual(value);
});
