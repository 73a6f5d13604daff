import { describe, expect, test } from "vitest";
import type { CorruptFile, CorruptReport, FileActionResult } from "@/types/records";
import { scanProfile } from "../../support/scan-profile";
import {
  afterBatch,
  afterSingle,
  batchDeleteQuestion,
  batchQuarantineQuestion,
  nextSort,
  profileOptionLabel,
  rowDeleteQuestion,
  rowQuarantineQuestion,
  selectedInReportOrder,
  sortFiles,
  tallyChips,
  type SortOrder,
} from "@/views/corrupt/corrupt-figures";

function file(id: string, filename: string, size_bytes: number, extension = "mp3", media_type = "audio"): CorruptFile {
  return { id, filename, path: `/media/DJ/${filename}`, extension, size_bytes, media_type, scan_id: "s1" };
}

function report(files: CorruptFile[], total_count = files.length): CorruptReport {
  return {
    summary: { total_count, zero_byte_count: 1, sub_1kb_count: 2, total_size_bytes: 99, by_type: {}, by_extension: {} },
    files,
  };
}

const ok = (path: string): FileActionResult => ({ success: true, message: `Moved to quarantine: ${path}`, path });
const failed = (path: string): FileActionResult => ({ success: false, message: `File not found: ${path}`, path });

describe("profileOptionLabel", () => {
  test("names the drive with its files and corrupt files, grouped", () => {
    expect(profileOptionLabel(scanProfile({ drive_name: "DJ", total_files: 12345, corrupt_count: 1200 }), "en-US")).toBe(
      "DJ — 12,345 files (1,200 corrupt)",
    );
  });
});

describe("the table's order", () => {
  const files = [file("a", "beta.mp3", 10, "MP3", "audio"), file("b", "Alpha.cdg", 0, "cdg", "karaoke"), file("c", "alpha.aaa", 10, "zip", "karaoke")];

  // The locale's order: "alpha.aaa" before "Alpha.cdg", "cdg" before "MP3" (bytewise both differ).
  test.each<[SortOrder, string[]]>([
    [{ key: "size_bytes", direction: "asc" }, ["b", "a", "c"]],
    [{ key: "size_bytes", direction: "desc" }, ["a", "c", "b"]],
    [{ key: "filename", direction: "asc" }, ["c", "b", "a"]],
    [{ key: "extension", direction: "asc" }, ["b", "a", "c"]],
    [{ key: "media_type", direction: "desc" }, ["b", "c", "a"]],
  ])("%j gives %j", (order, ids) => {
    expect(sortFiles(files, order, new Intl.Collator("en-US").compare).map((shown) => shown.id)).toEqual(ids);
  });

  test.each<[SortOrder, SortOrder["key"], SortOrder]>([
    [{ key: "size_bytes", direction: "asc" }, "size_bytes", { key: "size_bytes", direction: "desc" }],
    [{ key: "size_bytes", direction: "desc" }, "size_bytes", { key: "size_bytes", direction: "asc" }],
    [{ key: "size_bytes", direction: "desc" }, "filename", { key: "filename", direction: "asc" }],
  ])("%j clicked on %s gives %j", (current, clicked, next) => {
    expect(nextSort(current, clicked)).toEqual(next);
  });
});

describe("tallyChips", () => {
  test("lists the largest count first, equal counts by key", () => {
    expect(tallyChips({ ".mp3": 2, ".MP4": 5, "(no ext)": 2 })).toEqual([
      [".MP4", 5],
      ["(no ext)", 2],
      [".mp3", 2],
    ]);
  });
});

describe("the questions", () => {
  test.each([
    [batchQuarantineQuestion(1), "Move 1 file to quarantine?\n\nFiles will be moved to ~/.velmaris/quarantine/"],
    [batchQuarantineQuestion(3), "Move 3 files to quarantine?\n\nFiles will be moved to ~/.velmaris/quarantine/"],
    [batchDeleteQuestion(1), "PERMANENTLY DELETE 1 file?\n\nThis cannot be undone."],
    [batchDeleteQuestion(2), "PERMANENTLY DELETE 2 files?\n\nThis cannot be undone."],
    [rowQuarantineQuestion("a.mp3"), 'Move "a.mp3" to quarantine?'],
    [rowDeleteQuestion("a.mp3"), 'PERMANENTLY DELETE "a.mp3"?\n\nThis cannot be undone.'],
  ])("%j", (asked, text) => {
    expect(asked).toBe(text);
  });
});

describe("the report after an action", () => {
  const files = [file("a", "a.mp3", 0), file("b", "b.mp3", 1), file("c", "c.mp3", 2)];

  test("a batch removes the sent files whose result at the same place succeeded", () => {
    const sent = selectedInReportOrder(report(files), new Set(["c", "a"]));
    expect(sent.map((shown) => shown.id)).toEqual(["a", "c"]);
    const after = afterBatch(report(files), sent, [failed("/a"), ok("/q/c.mp3")]);
    expect(after.files.map((shown) => shown.id)).toEqual(["a", "b"]);
    expect(after.summary).toEqual({ ...report(files).summary, total_count: 2 });
  });

  test("total_count drops by the distinct successful paths", () => {
    const after = afterBatch(report(files), files, [ok("/q/x.mp3"), ok("/q/x.mp3"), ok("/q/y.mp3")]);
    expect(after.files).toEqual([]);
    expect(after.summary.total_count).toBe(1);
  });

  test("a batch where every file failed leaves the report as it was", () => {
    const before = report(files);
    expect(afterBatch(before, files, files.map((shown) => failed(shown.path)))).toBe(before);
  });

  test("one file's action removes it only when it succeeded", () => {
    const before = report(files);
    const target = files[1] as CorruptFile;
    expect(afterSingle(before, target, failed(target.path))).toBe(before);
    const after = afterSingle(before, target, ok("/q/b.mp3"));
    expect(after.files.map((shown) => shown.id)).toEqual(["a", "c"]);
    expect(after.summary.total_count).toBe(2);
  });
});
