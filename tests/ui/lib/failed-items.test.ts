import { describe, expect, test } from "vitest";
import {
  batchToast,
  cutFailedItems,
  moreFailedText,
  pairFailures,
  pathReasonLines,
  type FailedItem,
} from "@/lib/failed-items";

function items(count: number): FailedItem[] {
  return Array.from({ length: count }, (_, index) => ({ name: `f${index}`, reason: `r${index}` }));
}

describe("the list's cut", () => {
  test.each([
    // items held, total failed, rows shown, left out, the line under them
    [0, 0, 0, 0, null],
    [100, 100, 100, 0, null],
    [101, 101, 100, 1, "… and 1 more"],
    [5, 5, 5, 0, null],
    // A caller that holds fewer items than failed counts the rest as well.
    [3, 1250, 3, 1247, "… and 1,247 more"],
  ])("%i items of %i failed: %i shown, %i more", (held, total, shown, more, line) => {
    const cut = cutFailedItems(items(held), total);
    expect(cut.shown.length).toBe(shown);
    expect(cut.shown[0]).toEqual(held > 0 ? { name: "f0", reason: "r0" } : undefined);
    expect(cut.more).toBe(more);
    expect(moreFailedText(cut.more, "en-US")).toBe(line);
  });
});

describe("lines that name their path", () => {
  test.each([
    ["Music/a.mp3: No space left on device (os error 28)", "Music/a.mp3", "No space left on device (os error 28)"],
    // A path may hold ": "; the reason never does.
    ["Live: 1999/b.mp3: Input/output error (os error 5)", "Live: 1999/b.mp3", "Input/output error (os error 5)"],
    [": No file name", "", "No file name"],
    ["a line without a path", "", "a line without a path"],
  ])("%j reads as %j and %j", (line, name, reason) => {
    expect(pathReasonLines([line])).toEqual([{ name, reason }]);
  });
});

describe("pairing error lines with what was sent", () => {
  // Files by name; a line names the file it is about.
  const sent = ["/a/song.mp3", "/b/song.mp3", "/a/other.mp3"];
  const matches = (path: string, line: string) => line.endsWith(`/${path.split("/").at(-1) ?? ""}`) || line.includes(path);

  test.each([
    ["no line", [], [], [], false],
    ["one line, one file", ["Not found: /a/other.mp3"], ["/a/other.mp3"], [2], false],
    // Both songs could have given it: the later one found the name taken.
    ["a taken name", ["Already exists: /d/song.mp3"], ["/b/song.mp3"], [1], false],
    ["both names taken", ["Already exists: /d/song.mp3", "Already exists: /d/song.mp3"], ["/a/song.mp3", "/b/song.mp3"], [0, 1], false],
    ["every file", ["x /a/song.mp3", "x /b/song.mp3", "x /a/other.mp3"], sent, [0, 1, 2], false],
    ["a line about nothing sent", ["The drive's trash is not a folder: /d/.kelv_trash", "Not found: /a/other.mp3"], ["", "/a/other.mp3"], [2], true],
  ])("%s", (_label, lines, names, failed, unpaired) => {
    const paired = pairFailures(sent, lines, matches, (path) => path);
    expect(paired.items.map((item) => item.name)).toEqual(names);
    expect(paired.items.map((item) => item.reason)).toEqual(lines);
    expect(paired.failed).toEqual(failed);
    expect(paired.unpaired).toBe(unpaired);
  });

});

describe("batch toast", () => {
  test.each([
    ["Moved 3 files", 0, { type: "success", message: "Moved 3 files" }],
    ["Cleaned 2 folders", 1, { type: "warning", message: "Cleaned 2 folders, 1 failed" }],
    ["Deleted 0 folders", 4, { type: "warning", message: "Deleted 0 folders, 4 failed" }],
  ])("%j with %i failed", (text, failed, shown) => {
    expect(batchToast(text, failed)).toEqual(shown);
  });
});
