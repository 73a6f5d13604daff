import { describe, expect, test } from "vitest";
import { formatCount, formatDuration, formatSize } from "@/lib/format";

describe("formatSize", () => {
  test.each([
    [0, "0 B"],
    [-5, "0 B"],
    [1, "1 B"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1024 ** 2, "1.0 MB"],
    [1.5 * 1024 ** 2, "1.5 MB"],
    [1024 ** 3 - 1, "1024.0 MB"],
    [1024 ** 3, "1.0 GB"],
    [1024 ** 4, "1.0 TB"],
    [1024 ** 5, "1024.0 TB"],
    [2.25 * 1024 ** 4, "2.3 TB"],
  ])("%d bytes reads %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe("formatCount", () => {
  test.each([
    [0, "0"],
    [999, "999"],
    [12345, "12,345"],
    [1234567, "1,234,567"],
  ])("%d reads %s in English", (count, text) => {
    expect(formatCount(count, "en-US")).toBe(text);
  });
});

describe("formatDuration", () => {
  test.each([
    [0, "0ms"],
    [999, "999ms"],
    [1000, "1.0s"],
    [1234, "1.2s"],
    [59_940, "59.9s"],
    [59_960, "1m 0s"],
    [60_000, "1m 0s"],
    [61_500, "1m 2s"],
    [119_600, "2m 0s"],
    [3_725_000, "62m 5s"],
  ])("%d ms reads %s", (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});
