import { describe, expect, test } from "vitest";
import type { PackageFile, SyncPackagePreview, SyncPackageResult, SyncStatus } from "@/types/records";
import { scanProfile } from "../../support/scan-profile";
import {
  alreadyCopiedLine,
  corruptLeftOutNote,
  dryRunWarning,
  hasEnded,
  isInProgress,
  moreLines,
  packageFailures,
  packageFileList,
  packageProfileLabel,
  processNote,
  progressHeading,
  showsProgressPanel,
  statusLabel,
  stopsPolling,
} from "@/views/sync/sync-figures";

describe("what each status shows", () => {
  test.each<[SyncStatus, boolean, boolean, boolean, string]>([
    ["running", true, false, false, "Sync Running (via nohup)"],
    ["resumed", true, false, false, "Sync Resumed (via nohup)"],
    ["completed", false, true, true, "Sync Complete"],
    ["failed", false, true, true, "Sync Failed"],
    // A poll that finds the sync interrupted: its banner, nothing more to follow.
    ["paused", false, false, true, "Sync Running (via nohup)"],
    ["pending", false, false, false, "Sync Running (via nohup)"],
    ["dry_run", false, false, false, "Sync Running (via nohup)"],
  ])("%s: in progress %s, ended %s, polling stops %s", (status, inProgress, ended, stops, heading) => {
    expect(isInProgress(status)).toBe(inProgress);
    expect(hasEnded(status)).toBe(ended);
    expect(stopsPolling(status)).toBe(stops);
    expect(showsProgressPanel(status)).toBe(inProgress || ended);
    if (inProgress || ended) expect(progressHeading(status)).toBe(heading);
  });

  test("no recorded sync shows no panel", () => {
    expect(showsProgressPanel(undefined)).toBe(false);
  });
});

describe("texts", () => {
  test.each([
    ["dry_run", "dry run"],
    ["running", "running"],
    ["a_b_c", "a b_c"],
  ])("status %s reads %s", (status, shown) => {
    expect(statusLabel(status)).toBe(shown);
  });

  test.each([
    [4242, "Process running via nohup (PID: 4242). Safe to close the app — sync will continue in the background."],
    [null, "Process running via nohup (PID: —). Safe to close the app — sync will continue in the background."],
  ])("process note for pid %s", (pid, note) => {
    expect(processNote(pid)).toBe(note);
  });

  test.each([
    [1, "rsync reported 1 problem: what it names is not counted above and will not be copied."],
    [1234, "rsync reported 1,234 problems: what they name is not counted above and will not be copied."],
  ])("the dry run's warning for %i lines of rsync", (count, warning) => {
    expect(dryRunWarning(count)).toBe(warning);
  });

  test.each<[number, number, string | null]>([
    [0, 0, null],
    [5, 5, null],
    [20, 21, "… and 1 more"],
    [20, 1520, "… and 1,500 more"],
  ])("%i of %i lines listed: %s", (listed, total, line) => {
    expect(moreLines(listed, total)).toBe(line);
  });

  test("files already copied and the package's drive choice use digit grouping", () => {
    expect(alreadyCopiedLine(12345)).toBe(
      "12,345 files already copied — rsync will skip these and continue with remaining files.",
    );
    expect(packageProfileLabel(scanProfile({ drive_name: "GIG A", total_files: 1234 }))).toBe("GIG A — 1,234 files");
  });
});

describe("packageFileList", () => {
  const files = (count: number): PackageFile[] =>
    Array.from({ length: count }, (_, i) => ({ filename: `${i}.mp3`, path: `/m/${i}.mp3`, size_bytes: i, media_type: "audio" }));
  const preview = (filesToCopy: number, listed: number): SyncPackagePreview => ({
    source_drive: "A",
    target_drive: "B",
    files_to_copy: filesToCopy,
    total_bytes: 0,
    total_display: "0 B",
    files: files(listed),
    corrupt_left_out: 0,
  });

  test.each([
    [0, 0, 0, 0],
    [3, 3, 3, 0],
    [100, 100, 100, 0],
    [250, 250, 100, 150],
    // The preview lists 500 of a larger package: the rest are counted all the same.
    [1000, 500, 100, 900],
  ])("%i files, %i in the answer: %i listed, %i more", (filesToCopy, answered, listed, more) => {
    const list = packageFileList(preview(filesToCopy, answered));
    expect(list.listed).toHaveLength(listed);
    expect(list.listed[0]?.filename).toBe(listed > 0 ? "0.mp3" : undefined);
    expect(list.more).toBe(more);
  });
});

describe("a built package's failures", () => {
  const built = (failed: number, errors: string[]): SyncPackageResult => ({
    output_dir: "/usb",
    files_copied: 3,
    files_failed: failed,
    total_bytes_copied: 0,
    manifest_path: "/usb/SYNC_MANIFEST.txt",
    corrupt_left_out: 0,
    errors,
  });

  test.each([
    [0, [], 0],
    [1, ["big.mp4: No space left on device (os error 28)"], 1],
    // The answer keeps the first lines only: the list counts every failure.
    [75, Array.from({ length: 50 }, (_, i) => `gone/${i}.mp3: No such file or directory (os error 2)`), 75],
  ])("%i failed, %j listed: %i in all", (failed, errors, total) => {
    const failures = packageFailures(built(failed, errors));
    expect(failures.total).toBe(total);
    expect(failures.items).toHaveLength(errors.length);
    if (errors.length > 0) expect(failures.items[0]?.name).toMatch(/\.mp[34]$/);
  });

  test.each([
    [0, null],
    [1, "1 missing file marked corrupt is left out of the package."],
    [1200, "1,200 missing files marked corrupt are left out of the package."],
  ])("%i left out as corrupt read %j", (count, note) => {
    expect(corruptLeftOutNote(count, "en-US")).toBe(note);
  });
});
