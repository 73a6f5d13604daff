import { describe, expect, test } from "vitest";
import type { CloneResult } from "@/types/records";
import {
  auditDriveNames,
  cloneQuestion,
  cloneToast,
  copyFailures,
  eventTone,
  lastComponent,
  mergeQuestion,
  mergeToast,
  scheduleLine,
  scheduleMessages,
  scheduleRecord,
  typeName,
} from "@/views/drive-ops/drive-ops-figures";

describe("lastComponent", () => {
  test.each([
    ["/media/Gig Drive", "Gig Drive"],
    ["/media/Gig Drive/", "Gig Drive"],
    ["Music", "Music"],
    ["/", "/"],
    ["", ""],
    ["/media/..", "/media/.."],
  ])("%j → %j", (path, name) => {
    expect(lastComponent(path)).toBe(name);
  });
});

describe("questions", () => {
  test.each([
    [true, 'Clone "A" → "Backup"\n\nExisting files will be skipped.\n\nThis may take a while for large drives. Continue?'],
    [false, 'Clone "A" → "Backup"\n\nExisting files will be overwritten.\n\nThis may take a while for large drives. Continue?'],
  ])("clone, skip existing %s", (skip, text) => {
    expect(cloneQuestion("/media/A", "/media/Backup/", skip)).toBe(text);
  });

  test.each([
    [true, 'Merge 3 source drives into "All"\n\nDuplicate filenames will be skipped.\n\nThis copies files — originals are not deleted. Continue?'],
    [false, 'Merge 3 source drives into "All"\n\nAll files will be copied.\n\nThis copies files — originals are not deleted. Continue?'],
  ])("merge, skip duplicates %s", (skip, text) => {
    expect(mergeQuestion(3, "/media/All", skip)).toBe(text);
  });
});

describe("toasts", () => {
  const clone = (files_failed: number, duration_ms: number): CloneResult => ({
    source_path: "/a",
    destination_path: "/b",
    files_copied: 1234,
    bytes_copied: 1572864,
    files_skipped: 2,
    files_failed,
    errors: [],
    duration_ms,
  });
  test.each([
    [0, 1500, "success", "Cloned 1,234 files (1.5 MB) in 1.5s"],
    [1, 40, "warning", "Cloned 1,234 files (1.5 MB) in 0.0s"],
    [0, 61999, "success", "Cloned 1,234 files (1.5 MB) in 62.0s"],
  ])("clone failed %i after %i ms", (failed, ms, type, message) => {
    expect(cloneToast(clone(failed, ms))).toEqual({ type, message });
  });

  test("merge", () => {
    expect(
      mergeToast({ files_copied: 5, files_skipped: 3, files_failed: 1, bytes_copied: 9, errors: [], duration_ms: 1 }),
    ).toEqual({ type: "warning", message: "Merged 5 files, 3 skipped" });
  });
});

describe("schedules", () => {
  const form = { source: "/a", destination: "/b", frequency: "daily", hour: "2", day: "0" };
  const now = new Date(Date.UTC(2026, 2, 5, 21, 14, 7));
  test.each([
    ["numbers as typed", {}, { day: 0, hour: 2 }],
    ["an empty hour is sent as null", { hour: "" }, { day: 0, hour: null }],
    ["a daily schedule keeps the hidden day", { day: "4" }, { day: 4, hour: 2 }],
    // A hidden day that no schedule can carry is not sent as it is.
    ["a daily schedule's hidden day of -3 is sent as null", { day: "-3" }, { day: null, hour: 2 }],
  ])("%s", (_, change, expected) => {
    expect(scheduleRecord({ ...form, ...change }, "id-1", now)).toEqual({
      id: "id-1",
      source_path: "/a",
      destination_path: "/b",
      frequency: "daily",
      ...expected,
      enabled: true,
      last_run: null,
      created_at: "2026-03-05T21:14:07.000Z",
    });
  });

  test.each([
    [null, "weekly at 2:00 | Never run"],
    ["2026-03-05 21:14:07", "weekly at 2:00 | Last: 2026-03-05 21:14:07"],
  ])("line with last run %j", (last_run, line) => {
    const schedule = scheduleRecord({ ...form, frequency: "weekly" }, "id", now);
    expect(scheduleLine({ ...schedule, last_run })).toBe(line);
  });
});

describe("names and tones", () => {
  test.each([
    ["music_video", "Music video"],
    ["karaoke", "Karaoke"],
    ["a_b_c", "A b_c"],
    ["", ""],
  ])("type %j → %j", (name, text) => {
    expect(typeName(name)).toBe(text);
  });

  test.each([
    ["scan", "blue"],
    ["clone", "blue"],
    ["compare", "yellow"],
    ["organize", "yellow"],
    ["checkout", "success"],
    ["checkin", "success"],
    ["backup", "muted"],
    ["anything else", "blue"],
  ])("event %j is %s", (event, tone) => {
    expect(eventTone(event)).toBe(tone);
  });

  test("the filter offers each non-empty drive once, in order", () => {
    expect(
      auditDriveNames([{ drive_name: "B" }, { drive_name: "" }, { drive_name: "A" }, { drive_name: "B" }]),
    ).toEqual(["B", "A"]);
  });
});

describe("copy failures", () => {
  test.each([
    ["a clone's file", ["Pop/a.mp3: Permission denied (os error 13)"], 1, [["Pop/a.mp3", "Permission denied (os error 13)"]], 1],
    ["a name holding the separator", ["Live: 2024/a.mp3: Invalid argument (os error 22)"], 1, [["Live: 2024/a.mp3", "Invalid argument (os error 22)"]], 1],
    [
      "a folder the clone could not read",
      ["Cannot read /media/A/Locked: Permission denied (os error 13)", "b.mp3: Input/output error (os error 5)"],
      1,
      [
        ["/media/A/Locked", "Permission denied (os error 13)"],
        ["b.mp3", "Input/output error (os error 5)"],
      ],
      2,
    ],
    ["a merge's missing source", ["Source not found: /media/Gone"], 0, [["/media/Gone", "Source not found"]], 1],
    ["only the first errors kept", ["a: x", "b: y"], 60, [["a", "x"], ["b", "y"]], 60],
    ["no reason", ["odd"], 1, [["odd", ""]], 1],
    ["nothing failed", [], 0, [], 0],
  ])("%s", (_name, errors, filesFailed, items, total) => {
    expect(copyFailures(errors, filesFailed)).toEqual({
      items: items.map(([name, reason]) => ({ name, reason })),
      total,
    });
  });
});

describe("the schedule form's checks before Save", () => {
  const hour = "Hour must be a whole number from 0 to 23";
  test.each([
    ["weekly", "2", "0", {}],
    ["weekly", "", "0", { hour }],
    ["weekly", "24", "6", { hour }],
    ["weekly", "-1", "0", { hour }],
    ["weekly", "2.5", "0", { hour }],
    ["weekly", "3", "7", { day: "Day must be a whole number from 0 to 6" }],
    ["weekly", "", "", { hour, day: "Day must be a whole number from 0 to 6" }],
    ["monthly", "0", "31", {}],
    ["monthly", "0", "0", { day: "Day of Month must be a whole number from 1 to 31" }],
    ["monthly", "23", "32", { day: "Day of Month must be a whole number from 1 to 31" }],
    // A daily schedule's day field is hidden: only the hour is checked.
    ["daily", "5", "", {}],
    ["daily", "", "x", { hour }],
  ])("%s at %j on day %j: %j", (frequency, hourText, day, messages) => {
    expect(scheduleMessages({ frequency, hour: hourText, day })).toEqual(messages);
  });
});
