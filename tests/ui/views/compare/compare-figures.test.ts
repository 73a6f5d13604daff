import { describe, expect, test } from "vitest";
import type { ComparisonResult, FileEntry, PairwiseMatch } from "@/types/records";
import {
  comparisonSummary,
  copyPrompts,
  copyResultText,
  corruptNote,
  deltaCell,
  fileListLines,
  handOverIndex,
  matrixHead,
  matrixTone,
  missingFilesFileName,
  missingFilesText,
  pairPercentage,
  pairTone,
  parseComparisonResult,
} from "@/views/compare/compare-figures";

function file(path: string, size = 0): FileEntry {
  const filename = path.slice(path.lastIndexOf("/") + 1);
  return { filename, extension: "mp3", size_bytes: size, media_type: "audio", path };
}

function comparison(fields: Partial<ComparisonResult> = {}): ComparisonResult {
  return {
    master_name: "KJ Master",
    master_path: "/media/dj/KJ Master",
    master_scan_id: "m1",
    compare_name: "Gig 2",
    compare_path: "/media/dj/Gig 2",
    compare_scan_id: "c1",
    master_total_files: 1200,
    compare_total_files: 900,
    master_total_bytes: 5000,
    compare_total_bytes: 4000,
    matching_files: 850,
    match_percentage: 70.833,
    missing_from_compare_count: 350,
    extra_on_compare_count: 0,
    type_comparison: [{ media_type: "Karaoke", master_count: 3, compare_count: 5, delta: -2 }],
    missing_by_folder: [{ folder: "Karaoke", count: 350 }],
    extra_by_folder: [],
    missing_by_extension: [{ extension: ".mp3", count: 350 }],
    extra_by_extension: [],
    missing_from_compare: [file("/media/dj/KJ Master/Karaoke/a.mp3", 10), { ...file("", 1), filename: "b.mp3" }],
    extra_on_compare: [],
    total_unique_files: 1200,
    ...fields,
  };
}

describe("parseComparisonResult", () => {
  test("a whole result, as stored, reads back", () => {
    const stored = JSON.parse(JSON.stringify(comparison())) as unknown;
    expect(parseComparisonResult(stored)).toEqual(comparison());
  });

  const whole = comparison() as unknown as Record<string, unknown>;
  const without = (key: string) => Object.fromEntries(Object.entries(whole).filter(([name]) => name !== key));
  test.each([
    ["nothing", null],
    ["text", "a comparison"],
    ["a list", [whole]],
    ["an empty object", {}],
    ["no master_name", without("master_name")],
    ["no extra_on_compare", without("extra_on_compare")],
    ["no total_unique_files (a result stored before the field)", without("total_unique_files")],
    ["no match_percentage", without("match_percentage")],
    ["a count as text", { ...whole, matching_files: "850" }],
    ["a negative count", { ...whole, missing_from_compare_count: -1 }],
    ["a fractional count", { ...whole, master_total_files: 1.5 }],
    ["a percentage as text", { ...whole, match_percentage: "70" }],
    ["a file without its path", { ...whole, missing_from_compare: [{ filename: "a", extension: "", size_bytes: 0, media_type: "audio" }] }],
    ["a folder count as text", { ...whole, missing_by_folder: [{ folder: "x", count: "1" }] }],
    ["a type row without its delta", { ...whole, type_comparison: [{ media_type: "Audio", master_count: 1, compare_count: 1 }] }],
    ["a list that is not one", { ...whole, extra_by_extension: {} }],
  ])("%s counts as none", (_name, value) => {
    expect(parseComparisonResult(value)).toBeNull();
  });
});

describe("comparisonSummary", () => {
  test.each([
    [99.9, 0, ["Gig 2 is fully synced with KJ Master", "99.9% match — 850 matching files"]],
    [100, 12, ["Gig 2 is fully synced with KJ Master", "100% match — 850 matching files, 12 extra on Gig 2"]],
    [99.89, 0, ["Gig 2 is missing 350 songs from KJ Master", "99.89% match — 850 matching files"]],
    [66.667, 1500, ["Gig 2 is missing 350 songs from KJ Master", "66.667% match — 850 matching files, 1,500 extra on Gig 2"]],
  ])("%f %% with %i extra", (percentage, extra, lines) => {
    expect(comparisonSummary(comparison({ match_percentage: percentage, extra_on_compare_count: extra }), "en-US")).toEqual(lines);
  });
});

test.each([
  [0, "✓", "success"],
  [1024, "+1,024", "yellow"],
  [-1500, "-1,500", "blue"],
])("delta %i reads %s", (delta, text, tone) => {
  expect(deltaCell(delta, "en-US")).toEqual({ text, tone });
});

test.each([
  [200, 350, "File List (showing 200 of 350)", "...and 150 more files"],
  [200, 5000, "File List (showing 200 of 5,000)", "...and 4,800 more files"],
  [3, 3, "File List (showing 3 of 3)", null],
])("%i listed of %i", (listed, total, heading, more) => {
  expect(fileListLines(listed, total, "en-US")).toEqual({ heading, more });
});

test.each<[string, number, string[]]>([
  ["every missing file listed", 2, []],
  ["fewer listed than missing", 747, ["… and 745 more not listed"]],
  ["thousands not listed", 5200, ["… and 5,198 more not listed"]],
])("the missing-files list, %s: heading, a path (or the name) per listed file, then what is not listed", (_case, total, last) => {
  expect(missingFilesText(comparison({ missing_from_compare_count: total }), "1/2/2026, 10:00:00 AM", "en-US")).toBe(
    [
      "Missing files on Gig 2 (vs KJ Master)",
      `${total.toLocaleString("en-US")} files`,
      "Generated: 1/2/2026, 10:00:00 AM",
      "─".repeat(50),
      "/media/dj/KJ Master/Karaoke/a.mp3",
      "b.mp3",
      ...last,
    ].join("\n"),
  );
});

test("the missing-files list's name", () => {
  // The date is UTC: 23:30 in New York on 1 March is already 2 March.
  expect(missingFilesFileName(comparison(), new Date(Date.UTC(2026, 2, 2, 4, 30)))).toBe("missing-files-Gig 2-2026-03-02.txt");
});

test("the copy's prompts count the files it takes", () => {
  // 350 missing, 20 of them marked corrupt.
  expect(copyPrompts(comparison(), "/media/dj/Backup", 330, "en-US")).toEqual({
    title: "Select destination to copy 330 missing files",
    question:
      "Copy 330 missing files from KJ Master to /media/dj/Backup?\n\nSource: /media/dj/KJ Master\n" +
      "Destination: /media/dj/Backup\n\nThis may take a while for large file counts.",
  });
});

test.each([
  [0, null],
  [1, "1 missing file marked corrupt is not copied: a package leaves corrupt files out."],
  [1200, "1,200 missing files marked corrupt are not copied: a package leaves corrupt files out."],
])("before a copy, %i missing files marked corrupt read %j", (corrupt, note) => {
  expect(corruptNote(corrupt, "en-US")).toBe(note);
});

test.each([
  [0, 0, "Copied 1,234 files (1.5 KB)"],
  [2, 0, "Copied 1,234 files (1.5 KB), 2 errors"],
  [0, 1, "Copied 1,234 files (1.5 KB); 1 missing file marked corrupt was left out"],
  [2, 20, "Copied 1,234 files (1.5 KB), 2 errors; 20 missing files marked corrupt were left out"],
])("a copy with %i failed and %i left out reads %s", (files_failed, corrupt_left_out, text) => {
  const copied = { output_dir: "/b", files_copied: 1234, total_bytes_copied: 1536, manifest_path: "/b/m", errors: [] };
  expect(copyResultText({ ...copied, files_failed, corrupt_left_out }, "en-US")).toBe(text);
});

test.each([
  ["Gig Drive 12", "Gig Drive 12"],
  ["Gig Drive 123", "Gig Drive ..."],
  ["🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤", "🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤"],
  ["🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤", "🎤🎤🎤🎤🎤🎤🎤🎤🎤🎤..."],
])("matrix head of %s", (name, head) => {
  expect(matrixHead(name)).toBe(head);
});

describe("pairPercentage", () => {
  const pairs = (values: number[]): PairwiseMatch[] =>
    values.map((match_percentage) => ({ drive_a: "same", drive_b: "same", matching_files: 0, match_percentage }));
  test.each([
    // Four drives: (1,2) (1,3) (1,4) (2,3) (2,4) (3,4).
    [0, 1, 12],
    [1, 0, 12],
    [0, 3, 14],
    [1, 2, 23],
    [3, 1, 24],
    [2, 3, 34],
  ])("drives %i and %i", (a, b, expected) => {
    expect(pairPercentage(pairs([12, 13, 14, 23, 24, 34]), 4, a, b)).toBe(expected);
  });
  test("a pair without an entry reads 0", () => {
    expect(pairPercentage(pairs([12]), 3, 1, 2)).toBe(0);
  });
});

test.each([
  [100, "success", "success"],
  [99.9, "success", "success"],
  [99.89, "success", "yellow"],
  [95, "success", "yellow"],
  [94.99, "yellow", "danger"],
  [80, "yellow", "danger"],
  [79.9, "danger", "danger"],
])("%f %% colours a matrix cell %s and a pair %s", (percentage, matrix, pair) => {
  expect(matrixTone(percentage)).toBe(matrix);
  expect(pairTone(percentage)).toBe(pair);
});

describe("handOverIndex", () => {
  const profiles = [
    { scan_id: "s1", drive_name: "KJ" },
    { scan_id: "s2", drive_name: "Gig" },
    { scan_id: "s1", drive_name: "KJ (imported)" },
  ];
  test.each([
    [{ scan_id: "s1", drive_name: "KJ" }, 0],
    [{ scan_id: "s1", drive_name: "KJ (imported)" }, 2],
    [{ scan_id: "s2", drive_name: "KJ" }, null],
    [{ scan_id: "gone", drive_name: "Gig" }, null],
  ])("%j is at %s", (drive, index) => {
    expect(handOverIndex(profiles, drive)).toBe(index);
  });
});
