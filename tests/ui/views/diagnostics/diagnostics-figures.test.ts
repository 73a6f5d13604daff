import { describe, expect, test } from "vitest";
import type { ScanListEntry } from "@/types/records";
import type { FormatVariant, ModifiedFile, NameDuplicateGroup } from "@/types/diagnostics";
import {
  bestVariantIndex,
  duplicateFigures,
  hashLabel,
  healthBadge,
  modifiedDetail,
  previousScans,
  shownRows,
  signedCount,
  signedSize,
  songName,
  usageBarTone,
  usedPercent,
  variantTotal,
} from "@/views/diagnostics/diagnostics-figures";

describe("the usage bar", () => {
  test.each<[number, number, string]>([
    [0, 0, "blue"],
    [75, 75, "blue"],
    [75.4, 75, "blue"],
    [75.5, 76, "yellow"],
    [76, 76, "yellow"],
    [90, 90, "yellow"],
    [90.4, 90, "yellow"],
    [90.5, 91, "danger"],
    [91, 91, "danger"],
    [100, 100, "danger"],
  ])("%f %% used reads %i %% and is %s", (used, percent, tone) => {
    expect(usedPercent(used)).toBe(percent);
    expect(usageBarTone(usedPercent(used))).toBe(tone);
  });

  test.each([Number.NaN, Number.POSITIVE_INFINITY, null])("a percentage the drive did not give (%s) reads 0", (used) => {
    expect(usedPercent(used)).toBe(0);
  });
});

describe("the status badge", () => {
  test.each<[string, string, string]>([
    ["Healthy", "Healthy", "success"],
    ["Warning", "Warning", "yellow"],
    ["Critical", "Critical", "danger"],
    ["Failing", "Healthy", "success"],
    ["", "Healthy", "success"],
    ["warning", "Healthy", "success"],
  ])("%j shows as %s (%s)", (status, label, tone) => {
    expect(healthBadge(status)).toEqual({ label, tone });
  });
});

describe("signs and sizes", () => {
  test.each<[number, string]>([
    [0, "+0"],
    [3, "+3"],
    [-2, "-2"],
    [12345, "+12,345"],
    [-12345, "-12,345"],
  ])("net change of %i files reads %s", (count, text) => {
    expect(signedCount(count, "en-US")).toBe(text);
  });

  test.each<[number, string]>([
    [0, "+0 B"],
    [2048, "+2.0 KB"],
    [-2048, "-2.0 KB"],
    [-512, "-512 B"],
    [1_572_864, "+1.5 MB"],
  ])("a size change of %i bytes reads %s", (diff, text) => {
    expect(signedSize(diff)).toBe(text);
  });

  const modified = (old_size: number, new_size: number): ModifiedFile => ({
    filename: "a.mp3",
    path: "/d/a.mp3",
    old_size,
    new_size,
    size_diff: new_size - old_size,
    media_type: "audio",
  });

  test.each<[ModifiedFile, string]>([
    [modified(4096, 2048), "4.0 KB -> 2.0 KB (-2.0 KB)"],
    [modified(1024, 3072), "1.0 KB -> 3.0 KB (+2.0 KB)"],
    [modified(0, 0), "0 B -> 0 B (+0 B)"],
  ])("a modified file's detail", (file, text) => {
    expect(modifiedDetail(file)).toBe(text);
  });
});

describe("the earlier scans of a changelog", () => {
  const scan = (id: string, scanned_at: string): ScanListEntry => ({
    id,
    drive_name: "DJ",
    drive_path: "/mnt/DJ",
    total_files: 1,
    total_size_bytes: 1,
    scanned_at,
  });

  test("leaves out the current scan and lists the others newest first", () => {
    const listed = [
      scan("old", "2026-01-01 10:00:00"),
      scan("current", "2026-03-01 10:00:00"),
      scan("newest-other", "2026-02-01T10:00:00+00:00"),
      scan("unreadable", "sometime"),
      scan("middle", "2026-01-15 10:00:00"),
    ];
    expect(previousScans(listed, "current").map((entry) => entry.id)).toEqual(["newest-other", "middle", "old", "unreadable"]);
  });

  test("equal times keep the listed order; only the current scan is left out", () => {
    const listed = [scan("b", "2026-01-01 10:00:00"), scan("a", "2026-01-01 10:00:00"), scan("c", "2026-01-01 10:00:00")];
    expect(previousScans(listed, "a").map((entry) => entry.id)).toEqual(["b", "c"]);
    expect(previousScans([scan("a", "2026-01-01 10:00:00")], "a")).toEqual([]);
  });
});

describe("format upgrades", () => {
  const variant = (extension: string, quality_rank: number): FormatVariant => ({
    filename: `song.${extension}`,
    extension,
    size_bytes: 1,
    path: `/d/song.${extension}`,
    quality_rank,
  });

  test.each<[string, FormatVariant[], number]>([
    ["the highest rank", [variant("mpg", 2), variant("mp4", 5), variant("avi", 1)], 1],
    ["the first of a tie", [variant("mp3", 3), variant("m4a", 7), variant("flac", 7)], 1],
    ["a tie at the start", [variant("mp3", 4), variant("wav", 4)], 0],
    ["none for no variants", [], -1],
  ])("the best variant is %s", (_name, variants, index) => {
    expect(bestVariantIndex(variants)).toBe(index);
  });

  test("the song is the artist, or the base name without one; the variants are summed", () => {
    const groups = [
      { base_name: "base", artist: "Artist", title: "Title", variants: [variant("mp3", 1), variant("mp4", 2)] },
      { base_name: "base only", artist: "", title: "", variants: [variant("mpg", 1), variant("mp4", 2), variant("mkv", 3)] },
    ];
    expect(groups.map(songName)).toEqual(["Artist", "base only"]);
    expect(variantTotal(groups)).toBe(5);
    expect(variantTotal([])).toBe(0);
  });
});

describe("name duplicates", () => {
  const group = (filename: string, sizes: number[], total_wasted_bytes: number): NameDuplicateGroup => ({
    filename,
    locations: sizes.map((size_bytes, index) => ({ path: `/d/${index}/${filename}`, size_bytes })),
    total_wasted_bytes,
  });

  test("sorted by waste, largest first (ties in the answer's order), copies and waste summed", () => {
    const groups = [group("a.mp3", [1, 1], 1), group("b.mp3", [5, 5, 5], 10), group("c.mp3", [1, 2], 1)];
    const figures = duplicateFigures(groups);
    expect(figures.sorted.map((entry) => entry.filename)).toEqual(["b.mp3", "a.mp3", "c.mp3"]);
    expect([figures.copies, figures.wasted]).toEqual([7, 12]);
    expect(groups.map((entry) => entry.filename)).toEqual(["a.mp3", "b.mp3", "c.mp3"]);
  });
});

describe("long lists", () => {
  test.each<[number, number, { shown: number; more: number }]>([
    [0, 100, { shown: 0, more: 0 }],
    [100, 100, { shown: 100, more: 0 }],
    [101, 100, { shown: 100, more: 1 }],
    [500_000, 500, { shown: 500, more: 499_500 }],
  ])("%i entries, %i drawn", (total, limit, expected) => {
    expect(shownRows(total, limit)).toEqual(expected);
  });

  test("a digest reads its first 12 hex digits", () => {
    expect(hashLabel("0123456789abcdef0123456789abcdef")).toBe("MD5: 0123456789ab...");
  });
});
