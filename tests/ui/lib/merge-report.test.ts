import { describe, expect, test } from "vitest";
import { isMergeAnswer, leftBehindItems, mergeAnswerText, mergeQuestion, mergeReport, renameFailureType } from "@/lib/merge-report";

describe("a merge's answers", () => {
  test.each([
    ["Merged 3 files into existing folder Rock", true, "Merged 3 files into existing folder Rock"],
    ["Merged 0 files into existing folder Karaoke", true, "Merged 0 files into existing folder Karaoke"],
    // A rename answers the folder's new path.
    ["/media/dj/GIG/Karaoke", false, "Renamed → Karaoke"],
    ["/media/dj/GIG/Merged 3 files", false, "Renamed → Merged 3 files"],
  ])("%j", (answer, merge, shown) => {
    expect(isMergeAnswer(answer)).toBe(merge);
    expect(mergeAnswerText(answer)).toBe(shown);
  });

  const note = ". The drive's profile keeps the old paths until the next scan.";
  // A merge records no undo entry: its report says so.
  const noUndo = " This merge cannot be undone.";
  test.each([
    [["Merged 2 files into existing folder Rock"], 0, 0, { type: "success", message: `Merged 2 files into existing folder Rock${note}${noUndo}` }],
    // Nothing moved because every name was taken: a warning that says so, and the profile is still right.
    [
      ["Merged 0 files into existing folder rock"],
      2,
      0,
      { type: "warning", message: `Merged 0 files into existing folder rock; 2 left behind.${noUndo}` },
    ],
    [
      ["/d/Karaoke", "Merged 1 files into existing folder Karaoke"],
      1,
      1,
      {
        type: "warning",
        message: `Renamed → Karaoke; Merged 1 files into existing folder Karaoke; 1 left behind, 1 failed${note}${noUndo}`,
      },
    ],
    [
      ["/d/Pop", "Merged 0 files into existing folder Pop"],
      0,
      0,
      { type: "success", message: `Renamed → Pop; Merged 0 files into existing folder Pop${note}${noUndo}` },
    ],
    // A rename alone is undone like any other change.
    [["/d/Pop"], 0, 0, { type: "success", message: `Renamed → Pop${note}` }],
    [[], 0, 0, { type: "success", message: "Merged 0 folders into Rock" }],
    [[], 0, 2, { type: "warning", message: "Merged 0 folders into Rock, 2 failed" }],
  ])("%j with %i left behind and %i failed", (answers, left, failed, shown) => {
    expect(mergeReport(answers, left, failed, "Merged 0 folders into Rock")).toEqual(shown);
  });
});

describe("a refused rename", () => {
  test.each([
    // The folder already had the name: nothing was wrong and nothing changed.
    ["Nothing to rename: Virtual DJ already has that name", "warning"],
    ["Nothing to rename: a: b already has that name", "warning"],
    ["Folder not found", "error"],
    ["Rename failed: Permission denied (os error 13)", "error"],
  ])("%j is shown as %s", (text, type) => {
    expect(renameFailureType(text)).toBe(type);
  });
});

describe("what a merge left behind", () => {
  test("each file left, with whether the target held its name", () => {
    expect(leftBehindItems("/d/rock", "/d/Rock", [".DS_Store", "a.mp3", "b.mp3"], ["a.mp3", ".DS_Store"])).toEqual([
      { name: "/d/rock/.DS_Store", reason: "Name already taken in /d/Rock" },
      { name: "/d/rock/a.mp3", reason: "Name already taken in /d/Rock" },
      { name: "/d/rock/b.mp3", reason: "Not moved into /d/Rock" },
    ]);
  });

  test("a folder that stayed with sub-folders only is named itself", () => {
    expect(leftBehindItems("/d/rock", "/d/Rock", [], ["a.mp3"])).toEqual([
      { name: "/d/rock", reason: "Not emptied: sub-folders stayed, not moved into /d/Rock" },
    ]);
  });
});

describe("the question before a merge", () => {
  const tail = "Their files move into it; a file whose name is taken there stays where it is. Undo Last Action does not reverse a merge.";
  test.each([
    [1, "Karaoke", `Merge 1 folder into "Karaoke"?\n\n${tail}`],
    [2, "rock", `Merge 2 folders into "rock"?\n\n${tail}`],
    [1234, "Music Videos", `Merge 1,234 folders into "Music Videos"?\n\n${tail}`],
  ])("%i folders into %j", (count, target, question) => {
    expect(mergeQuestion(count, target, "en-US")).toBe(question);
  });
});
