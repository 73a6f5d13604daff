import { expect, test } from "vitest";
import { rowWindow, scrollToShow } from "@/lib/virtual-window";

test.each([
  ["the top of a long list", 0, 400, 20, 100_000, 2, { start: 0, end: 22 }],
  ["scrolled into the middle", 10_000, 400, 20, 100_000, 2, { start: 498, end: 522 }],
  ["a part-row at the top counts", 10_010, 400, 20, 100_000, 0, { start: 500, end: 521 }],
  ["the bottom stops at the last row", 1_999_600, 400, 20, 100_000, 2, { start: 99_978, end: 100_000 }],
  ["scrolled past the end", 5_000_000, 400, 20, 100_000, 2, { start: 100_000, end: 100_000 }],
  ["a short list draws every row", 0, 400, 20, 5, 8, { start: 0, end: 5 }],
  ["before the viewport is measured", 0, 0, 20, 100, 8, { start: 0, end: 8 }],
  ["an empty list", 0, 400, 20, 0, 8, { start: 0, end: 0 }],
])("%s", (_name, scrollTop, height, rowHeight, count, overscan, window) => {
  expect(rowWindow(scrollTop, height, rowHeight, count, overscan)).toEqual(window);
});

test.each([
  ["a row in view stays", 10, 100, 400, 20, 100],
  ["a row above comes to the top", 2, 100, 400, 20, 40],
  ["a row below comes to the bottom", 30, 100, 400, 20, 220],
  ["the first row", 0, 100, 400, 20, 0],
])("scrollToShow: %s", (_name, index, scrollTop, height, rowHeight, next) => {
  expect(scrollToShow(index, scrollTop, height, rowHeight)).toBe(next);
});
