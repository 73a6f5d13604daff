import { describe, expect, test } from "vitest";
import type { CrossDriveDuplicate } from "@/types/file-manager";
import type { FileTags } from "@/types/records";
import { scanProfile } from "../../support/scan-profile";
import {
  bulkMoveFailures,
  bulkMoveToast,
  copiesLine,
  crossDriveTotals,
  driveFilesLabel,
  moreRowsText,
  moveButtonLabel,
  moveRequests,
  organizeQuestion,
  organizeToast,
  pickedFilesLabel,
  pickedPaths,
} from "@/views/file-manager/file-manager-figures";
import { mergeTags, searchHeading, tagCounts } from "@/views/file-manager/tag-figures";

describe("bulk move texts", () => {
  test.each([
    [0, "Select files to move...", "Move 0 Files"],
    [1, "1 file selected", "Move 1 File"],
    [1234, "1,234 files selected", "Move 1,234 Files"],
  ])("%i picked", (count, picker, button) => {
    expect(pickedFilesLabel(count, "en-US")).toBe(picker);
    expect(moveButtonLabel(count, "en-US")).toBe(button);
  });

  test.each([
    [{ moved: 3, failed: 0, errors: [] }, { type: "success", message: "Moved 3 files" }],
    [{ moved: 1, failed: 2, errors: ["a", "b"] }, { type: "warning", message: "Moved 1 files, 2 failed" }],
    [{ moved: 0, failed: 1, errors: ["a"] }, { type: "warning", message: "Moved 0 files, 1 failed" }],
  ])("the toast of %j", (result, expected) => {
    expect(bulkMoveToast(result, "en-US")).toEqual(expected);
  });

  test("every picked file goes to the one folder", () => {
    expect(moveRequests(["/a/x.mp3", "/b/y.mp3"], "/dest")).toEqual([
      { source_path: "/a/x.mp3", destination_folder: "/dest" },
      { source_path: "/b/y.mp3", destination_folder: "/dest" },
    ]);
  });

  test.each([
    [null, null],
    ["/a.mp3", ["/a.mp3"]],
    [["/a.mp3", "/b.mp3"], ["/a.mp3", "/b.mp3"]],
  ])("the dialog's answer %j is the pick %j", (answer, picked) => {
    expect(pickedPaths(answer)).toEqual(picked);
  });
});

describe("a bulk move's failures", () => {
  const requests = moveRequests(["/a/one.mp3", "/b/song.mp3", "/c/song.mp3", "/a/two.mp3"], "/dest");

  test.each([
    ["none failed", [], [], []],
    ["a source gone", ["Not found: /a/two.mp3"], ["/a/two.mp3"], ["/a/two.mp3"]],
    // Two picked files of one name: the later one found its name taken.
    ["a name taken", ["Already exists: /dest/song.mp3"], ["/c/song.mp3"], ["/c/song.mp3"]],
    [
      "a copy that failed, then a taken name",
      ["Failed: /a/one.mp3 \u2014 Permission denied (os error 13)", "Already exists: /dest/two.mp3"],
      ["/a/one.mp3", "/a/two.mp3"],
      ["/a/one.mp3", "/a/two.mp3"],
    ],
    [
      "the folder could not be made",
      requests.map(() => "Cannot create /dest: Not a directory (os error 20)"),
      requests.map((request) => request.source_path),
      requests.map((request) => request.source_path),
    ],
    // A line the page cannot tie to a file: every picked file stays picked.
    ["a line naming no picked file", ["Something else went wrong"], [""], requests.map((request) => request.source_path)],
  ])("%s", (_label, errors, names, keep) => {
    const failed = bulkMoveFailures(requests, { moved: requests.length - errors.length, failed: errors.length, errors });
    expect(failed.items).toEqual(errors.map((reason, index) => ({ name: names[index], reason })));
    expect(failed.keep).toEqual(keep);
  });

  test("a destination written with a trailing slash still names the taken file", () => {
    const failed = bulkMoveFailures(moveRequests(["/a/x.mp3"], "/dest/"), {
      moved: 0,
      failed: 1,
      errors: ["Already exists: /dest/x.mp3"],
    });
    expect(failed.keep).toEqual(["/a/x.mp3"]);
    expect(failed.items).toEqual([{ name: "/a/x.mp3", reason: "Already exists: /dest/x.mp3" }]);
  });
});

describe("organize texts", () => {
  const profile = scanProfile({ drive_name: "GIG", total_files: 12345 });

  test("the option and the question carry the grouped file count", () => {
    expect(driveFilesLabel(profile, "en-US")).toBe("GIG — 12,345 files");
    expect(organizeQuestion(profile, "en-US")).toBe(
      "Reorganize 12,345 files using this template? Files will be moved on disk.",
    );
  });

  const done = { already_in_place: 0, not_found: 0 };
  test.each([
    [{ ...done, organized: 4, skipped: 1, errors: [], already_in_place: 1 }, "success", "Organized 4 files, 1 already in place"],
    [
      { ...done, organized: 4, skipped: 1, errors: ["Failed: /x — denied"], already_in_place: 1 },
      "warning",
      "Organized 4 files, 1 already in place, 1 failed",
    ],
    [
      { ...done, organized: 0, skipped: 1200, errors: ["Cannot create /d/MP3: File exists (os error 17)", "Failed: /y — denied"], already_in_place: 1200 },
      "warning",
      "Organized 0 files, 1,200 already in place, 2 failed",
    ],
    // A drive that is not connected: nothing is in place, nothing moved.
    [{ ...done, organized: 0, skipped: 372, errors: [], not_found: 372 }, "warning", "Organized 0 files, 0 already in place, 372 not found"],
    // Names taken at the destination (and karaoke halves kept with them) are not in place.
    [{ ...done, organized: 2, skipped: 2, errors: [], already_in_place: 1 }, "success", "Organized 2 files, 1 already in place, 1 left where it was"],
    [{ ...done, organized: 0, skipped: 3, errors: [] }, "success", "Organized 0 files, 0 already in place, 3 left where they were"],
    [
      { organized: 5, skipped: 1206, errors: ["Failed: /z — denied"], already_in_place: 1000, not_found: 200 },
      "warning",
      "Organized 5 files, 1,000 already in place, 200 not found, 6 left where they were, 1 failed",
    ],
  ])("the toast of %j is a %s", (result, type, message) => {
    expect(organizeToast(result, "en-US")).toEqual({ type, message });
  });
});

describe("tags", () => {
  test.each<[string[], string, string[]]>([
    [["b"], "a, b, a", ["b", "a"]],
    [[], " wedding-ready ,, explicit ,", ["wedding-ready", "explicit"]],
    [["x"], " , ", ["x"]],
    [["Live"], "live", ["Live", "live"]],
  ])("%j with %j typed gives %j", (current, typed, expected) => {
    expect(mergeTags(current, typed)).toEqual(expected);
  });

  test("every distinct tag is counted once per file, sorted", () => {
    const tagged: FileTags[] = [
      { file_path: "/a.mp3", tags: ["wedding", "explicit"] },
      { file_path: "/b.mp3", tags: ["wedding", "wedding"] },
      { file_path: "/c.mp3", tags: [] },
    ];
    expect(tagCounts(tagged)).toEqual([
      { tag: "explicit", files: 1 },
      { tag: "wedding", files: 2 },
    ]);
  });

  test.each([
    [1, 'wed', '1 file tagged "wed"'],
    [2, "wed", '2 files tagged "wed"'],
    [0, "x", '0 files tagged "x"'],
  ])("%i found for %j", (count, query, heading) => {
    expect(searchHeading(count, query, "en-US")).toBe(heading);
  });
});

describe("cross-drive duplicates", () => {
  const group = (name: string, drives: string[], wasted: number): CrossDriveDuplicate => ({
    filename: name,
    drives: drives.map((drive_name, index) => ({ drive_name, path: `/media/${drive_name}/${index}/${name}`, size_bytes: 10 })),
    total_copies: drives.length,
    wasted_bytes: wasted,
  });

  test("the tiles sum the copies and the waste", () => {
    expect(crossDriveTotals([group("a.mp3", ["A", "B"], 10), group("b.mp3", ["A", "B", "C"], 20)])).toEqual({
      groups: 2,
      copies: 5,
      wastedBytes: 30,
    });
    expect(crossDriveTotals([])).toEqual({ groups: 0, copies: 0, wastedBytes: 0 });
  });

  test("two copies on one drive count that drive once", () => {
    expect(copiesLine(group("a.mp3", ["A", "A", "B"], 20))).toBe("3 copies on 2 drives");
  });

  test.each([
    [200, null],
    [201, "...and 1 more"],
    [1400, "...and 1,200 more"],
  ])("%i rows: %j", (total, text) => {
    expect(moreRowsText(total, "en-US")).toBe(text);
  });
});
