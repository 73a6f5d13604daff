import { describe, expect, test } from "vitest";
import type { FolderWarning, ScanResult } from "@/types/records";
import {
  contentTagFigures,
  estimatedJsonLength,
  fixedFolderName,
  fixedNameForIssues,
  fixedToast,
  folderIssueLabel,
  hasContentTags,
  listedWarnings,
  parseKeptScan,
  parseScanResult,
  progressPercent,
  progressStage,
  reportCardFileName,
  renamedPath,
  reportCardText,
  shortenedScanResult,
  shortenPath,
  siblingPath,
} from "@/views/scan/scan-figures";

describe("progressStage and progressPercent", () => {
  test.each([
    [0, "Getting started...", 0],
    [950, "Getting started...", 0.475],
    [999, "Getting started...", 0.4995],
    [1_000, "Scanning folders...", 0.5],
    [9_999, "Scanning folders...", 4.9995],
    [10_000, "Deep scanning...", 5],
    [49_999, "Deep scanning...", 24.9995],
    [50_000, "Large drive — keep going...", 25],
    [99_999, "Large drive — keep going...", 49.9995],
    [100_000, "Massive library — almost there...", 50],
    [190_000, "Massive library — almost there...", 95],
    [199_999, "Massive library — almost there...", 95],
    [250_000, "Massive library — almost there...", 95],
  ])("%i files: %s, %f %%", (files, stage, percent) => {
    expect(progressStage(files)).toBe(stage);
    expect(progressPercent(files)).toBeCloseTo(percent, 10);
  });
});

describe("shortenPath", () => {
  const long = "/Volumes/DJ Drive/Karaoke/Pop Hits/2019 Releases/Some Artist - Some Long Title (Karaoke Version).mp4";
  test.each([
    ["a path of 100 characters keeps its root and its file", long, 80, "/Volumes/DJ Drive/.../Some Artist - Some Long Title (Karaoke Version).mp4"],
    ["a path that fits stays", "/media/dj/Karaoke/a.mp3", 80, "/media/dj/Karaoke/a.mp3"],
    ["exactly the limit stays", "/ab/cd", 6, "/ab/cd"],
    ["three parts keep their tail", "/folder/abcdefghij", 6, "...efghij"],
    ["a name without slashes keeps its tail", "abcdefghij", 4, "...ghij"],
    ["four parts keep the first three and the last", "/a/b/cccccccc", 6, "/a/b/.../cccccccc"],
    ["code points count as one character each", "/🎤🎤/🎵🎵", 6, "/🎤🎤/🎵🎵"],
  ])("%s", (_name, path, max, shown) => {
    expect(shortenPath(path, max)).toBe(shown);
  });

  test("the example path has 100 characters", () => {
    expect(long.length).toBe(100);
  });
});

describe("folderIssueLabel", () => {
  test.each([
    ["trailing_space", "Trailing Space"],
    ["leading_space", "Leading Space"],
    ["trailing_dot", "Trailing Dot"],
    ["leading_dot", "Hidden Folder"],
    ["double_space", "Double Space"],
    ["special_characters", "Special Characters"],
    ["not_scanned", "Not Scanned"],
    ["reserved_name", "reserved_name"],
    ["toString", "toString"],
    ["", ""],
  ])("%j reads %j", (issue, label) => {
    expect(folderIssueLabel(issue)).toBe(label);
  });
});

describe("fixedFolderName", () => {
  test.each([
    ["double_space", "Pop   Hits", "Pop Hits"],
    ["double_space", "A  B \t C", "A B C"],
    ["double_space", "Pop Hits", null],
    ["trailing_space", "Pop Hits  ", "Pop Hits"],
    ["trailing_space", "Pop  Hits", null],
    ["leading_space", " \tPop Hits", "Pop Hits"],
    ["leading_space", "Pop Hits ", null],
    ["trailing_dot", "Pop Hits.", null],
    ["special_characters", "Pop:Hits", null],
  ])("%s on %j gives %j", (issue, name, fixed) => {
    expect(fixedFolderName(issue, name)).toBe(fixed);
  });
});

describe("fixedNameForIssues", () => {
  test.each<[string[], string, string | null]>([
    [["double_space", "trailing_space", "leading_space"], "  Pop   Hits  ", "Pop Hits"],
    [["trailing_space", "double_space"], "Pop  Hits ", "Pop Hits"],
    [["trailing_space"], "Pop  Hits ", "Pop  Hits"],
    [["trailing_space", "trailing_dot"], "Hits. ", "Hits."],
    [["trailing_dot", "special_characters"], "Hits:.", null],
    [[], "Pop  Hits", null],
  ])("%j on %j gives %j", (issues, name, fixed) => {
    expect(fixedNameForIssues(issues, name)).toBe(fixed);
  });
});

describe("the toast of a Fix", () => {
  const note = " The drive's profile keeps the old paths until the next scan.";
  test.each([
    // A page folds the two spaces into one: marked, the change shows.
    ["Dance  Hits", "Dance Hits", "/d/Dance Hits", `Fixed: "Dance␣␣Hits" → "Dance Hits".${note}`],
    ["Rock ", "Rock", "/d/Rock", `Fixed: "Rock␣" → "Rock".${note}`],
    [" Intro ", "Intro", "/d/Intro", `Fixed: "␣Intro␣" → "Intro".${note}`],
    // A folder of the new name existed: the merge says so, and that it cannot be undone.
    [
      "Rock ",
      "Rock",
      "Merged 2 files into existing folder Rock",
      `Fixed: "Rock␣" → "Rock": Merged 2 files into existing folder Rock.${note} This merge cannot be undone.`,
    ],
    [
      "Rock ",
      "Rock",
      "Merged 0 files into existing folder Rock",
      'Fixed: "Rock␣" → "Rock": Merged 0 files into existing folder Rock. This merge cannot be undone.',
    ],
  ])("%j → %j answered %j", (oldName, newName, answer, text) => {
    expect(fixedToast(oldName, newName, answer)).toBe(text);
  });
});

describe("paths after a rename", () => {
  test.each([
    ["/d/Rock ", "/d/Rock ", "/d/Rock", "/d/Rock"],
    ["/d/Rock /Live  Sets", "/d/Rock ", "/d/Rock", "/d/Rock/Live  Sets"],
    ["/d/Rock 2", "/d/Rock ", "/d/Rock", "/d/Rock 2"],
    ["/d/Rock", "/d/Rock ", "/d/Rock", "/d/Rock"],
    ["/d/Rockabilly/x", "/d/Rock", "/d/Pop", "/d/Rockabilly/x"],
  ])("%j after %j became %j is %j", (path, from, to, after) => {
    expect(renamedPath(path, from, to)).toBe(after);
  });

  test.each([
    ["/d/Rock ", "Rock", "/d/Rock"],
    ["/d/Sub/Pop  Hits/", "Pop Hits", "/d/Sub/Pop Hits"],
    ["/x", "y", "/y"],
    ["relative", "other", "other"],
  ])("%j renamed %j is %j", (path, name, after) => {
    expect(siblingPath(path, name)).toBe(after);
  });
});

function warning(folderName: string, issue = "trailing_dot"): FolderWarning {
  return { path: `/media/dj/${folderName}`, folder_name: folderName, issue, description: `about ${folderName}` };
}

const RESULT: ScanResult = {
  drive_name: "GIG DRIVE",
  drive_path: "/media/dj/GIG DRIVE",
  total_files: 12_345,
  total_size_bytes: 1_610_612_736,
  karaoke_count: 8_000,
  music_video_count: 150,
  audio_count: 4_000,
  visual_count: 95,
  other_count: 100,
  corrupt_count: 3,
  scan_duration_ms: 12_340,
  resource_fork_files_skipped: 7,
  folder_warnings: [warning("Hits."), warning(".kelv_trash", "leading_dot")],
};

test("the issue list leaves out only the application's own folders", () => {
  const listed = listedWarnings([warning(".kelv_trash", "leading_dot"), warning(".hidden", "leading_dot"), warning("kelv_x")]);
  expect(listed.map((item) => item.folder_name)).toEqual([".hidden", "kelv_x"]);
});

describe("reportCardText", () => {
  test("writes every line, all warnings included, ending with a line end", () => {
    const text = reportCardText(RESULT, { generatedAt: "14/12/2026, 11:00:00", version: "1.2.3", locale: "en-US" });
    const rule = "─".repeat(50);
    expect(text.split("\n")).toEqual([
      "DRIVE REPORT CARD",
      "=".repeat(50),
      "Drive: GIG DRIVE",
      "Path: /media/dj/GIG DRIVE",
      "Scanned: 14/12/2026, 11:00:00",
      "Scan Duration: 12.3s",
      "",
      rule,
      "FILE INVENTORY",
      rule,
      "Total Files:      12,345",
      "Total Size:       1.5 GB",
      "Karaoke:          8,000",
      "Music Videos:     150",
      "Audio:            4,000",
      "Visuals:          95",
      "Other:            100",
      "Corrupt/Suspect:  3 ⚠",
      "",
      rule,
      "FOLDER ISSUES",
      rule,
      "trailing_dot: /media/dj/Hits.",
      "leading_dot: /media/dj/.kelv_trash",
      "",
      rule,
      "Generated by Velmaris v1.2.3 — Ostrane Labs",
      "",
    ]);
  });

  test("no warnings, nothing corrupt, version unknown", () => {
    const clean = { ...RESULT, corrupt_count: 0, folder_warnings: [] };
    const lines = reportCardText(clean, { generatedAt: "now", version: null, locale: "en-US" }).split("\n");
    expect(lines).toContain("Corrupt/Suspect:  0 ✓");
    expect(lines[22]).toBe("None found");
    expect(lines.at(-2)).toBe("Generated by Velmaris v? — Ostrane Labs");
  });
});

test.each([
  ["2026-12-14T23:30:00Z", "GIG DRIVE", "drive-report-GIG DRIVE-2026-12-14.txt"],
  ["2026-01-02T00:00:00Z", "A", "drive-report-A-2026-01-02.txt"],
])("report file name on %s", (iso, drive, name) => {
  expect(reportCardFileName(drive, new Date(iso))).toBe(name);
});

describe("parseScanResult", () => {
  test("a stored result reads back", () => {
    expect(parseScanResult(JSON.parse(JSON.stringify(RESULT)))).toEqual(RESULT);
  });

  test.each([
    ["null", null],
    ["a string", "GIG DRIVE"],
    ["an array", [RESULT]],
    ["no drive name", { ...RESULT, drive_name: undefined }],
    ["a count as text", { ...RESULT, total_files: "12" }],
    ["a missing count", { ...RESULT, corrupt_count: undefined }],
    ["warnings not a list", { ...RESULT, folder_warnings: {} }],
    ["a warning without a path", { ...RESULT, folder_warnings: [{ folder_name: "x", issue: "y", description: "z" }] }],
  ])("%s counts as none", (_name, value) => {
    expect(parseScanResult(value)).toBeNull();
  });
});

describe("content tags", () => {
  test.each([
    [{ dj_service: 0, promo_pack: 0, karaoke_video: 0 }, false],
    [{ dj_service: 2, promo_pack: 0, karaoke_video: 0 }, true],
    [{ dj_service: 0, promo_pack: 1, karaoke_video: 0 }, true],
    [{ dj_service: 0, promo_pack: 0, karaoke_video: 5 }, true],
    [{}, false],
    [{ dj_service: "3" }, false],
    [null, false],
  ])("%j shows the tag cards: %s", (counts, shown) => {
    expect(hasContentTags(contentTagFigures(counts))).toBe(shown);
  });
});

describe("a result too large for local storage", () => {
  const many = (count: number) =>
    Array.from({ length: count }, (_, index) => warning(index === 1 ? ".kelv_trash" : `Pack  ${index}`, index === 1 ? "leading_dot" : "double_space"));

  test("keeps its first warnings and their true counts, and reads back with them", () => {
    const result = { ...RESULT, folder_warnings: many(1_200) };
    const stored = shortenedScanResult(result, 500);
    const kept = parseKeptScan(JSON.parse(JSON.stringify(stored)));
    expect(kept?.result).toEqual({ ...result, folder_warnings: result.folder_warnings.slice(0, 500) });
    expect(kept?.shortened).toEqual({ total: 1_200, listed: 1_199 });
  });

  test("a list no longer than what is kept is not shortened", () => {
    expect(shortenedScanResult({ ...RESULT, folder_warnings: many(500) }, 500)).toBeNull();
  });

  test.each([
    ["a whole result", RESULT, null],
    ["counts of another form", { ...RESULT, shortened_lists: { folder_warnings: { total: "9" } } }, null],
    ["fewer in all than kept", { ...RESULT, shortened_lists: { folder_warnings: { total: 1, listed: 1 } } }, null],
    ["more listed than in all", { ...RESULT, shortened_lists: { folder_warnings: { total: 900, listed: 901 } } }, null],
    ["true counts", { ...RESULT, shortened_lists: { folder_warnings: { total: 900, listed: 899 } } }, { total: 900, listed: 899 }],
  ])("%s: shortened %j", (_name, value, shortened) => {
    const kept = parseKeptScan(JSON.parse(JSON.stringify(value)));
    expect(kept?.result).toEqual(RESULT);
    expect(kept?.shortened).toEqual(shortened);
  });

  test("the report card says how many issues were not kept", () => {
    const text = reportCardText(RESULT, { generatedAt: "now", version: "1", locale: "en-US", shortened: { total: 2_002, listed: 2_001 } });
    expect(text.split("\n")).toContain("... and 2,000 more, not kept after the scan (scan again for the full list)");
  });

  test.each([
    ["no warnings", { ...RESULT, folder_warnings: [] }],
    ["plain warnings", { ...RESULT, folder_warnings: many(300) }],
    [
      "names that JSON escapes",
      { ...RESULT, folder_warnings: [warning('Quote " and \\ back\\slash'), warning("Ünïcödé 🎤")] },
    ],
  ])("the estimate of the JSON's length is not below it, nor far above: %s", (_name, result) => {
    const length = JSON.stringify(result).length;
    expect(estimatedJsonLength(result)).toBeGreaterThanOrEqual(length);
    expect(estimatedJsonLength(result)).toBeLessThanOrEqual(3 * length);
  });
});
