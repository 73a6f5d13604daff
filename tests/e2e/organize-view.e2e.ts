// The Clean Up view against the real commands: fixture drives are scanned,
// analysed in the view, and cleaned up through it: junk and suspicious
// folders into the drive's own trash (and back by undo), a scattered video
// into the drive's existing folder of another letter case, a duplicate group
// merged within its parent, and failures shown.
import { mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { openFromPalette } from "./support/palette";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-organize-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

/** Writes a drive of `files` (path below the drive → size in bytes) and scans it. */
async function scannedDrive(name: string, files: Record<string, number>): Promise<string> {
  const drive = join(fixtures, name);
  for (const [relative, bytes] of Object.entries(files)) {
    await mkdir(join(drive, relative, ".."), { recursive: true });
    await writeFile(join(drive, relative), Buffer.alloc(bytes, 1));
  }
  await suite.host().invoke("scan_drive", { path: drive });
  return drive;
}

async function exists(path: string): Promise<boolean> {
  return stat(path).then(
    () => true,
    () => false,
  );
}

function toast(page: Page, type: "success" | "warning" | "error", text: string) {
  return page.locator(`[data-toast-type=${type}]`).getByText(text, { exact: true });
}

/** Opens the view, chooses the drive's profile and runs the analysis. */
async function analyze(page: Page, driveName: string): Promise<void> {
  await openFromPalette(page, "scattered", /Clean Up/);
  await page.getByRole("heading", { level: 1, name: "Folder Organization" }).waitFor();
  const choice = page.getByLabel("Select Drive Profile");
  const option = choice.locator("option", { hasText: `${driveName} — ` });
  await option.waitFor({ state: "attached" });
  await choice.selectOption((await option.getAttribute("value")) ?? "");
  await page.getByRole("button", { name: "Analyze", disabled: false }).click();
  await page.getByText("Review the analysis below.", { exact: false }).waitFor();
}

async function tile(page: Page, label: string): Promise<string> {
  return (await page.getByRole("group", { name: label, exact: true }).innerText()).replace(/\s+/g, " ");
}

test("the analysis of a scanned drive; junk and suspicious folders go to the drive's trash with undo entries", async () => {
  const drive = await scannedDrive("CLEAN DRIVE", {
    "$RECYCLE.BIN.old/S-1/lost.mp3": 100,
    "Wedding Backup/photo.jpg": 10,
    "Music/track.mp3": 60_000,
  });
  const { page } = await suite.open({ storage: ONBOARDED });
  await analyze(page, "CLEAN DRIVE");

  expect(await tile(page, "Cleanup Targets")).toMatch(/CLEANUP TARGETS 1 1 files · 100 B/i);
  expect(await tile(page, "Suspicious")).toMatch(/SUSPICIOUS 1 Non-DJ content/i);
  expect(await page.getByRole("group", { name: "Case Collisions" }).count()).toBe(0);
  const targets = page.getByRole("region", { name: "Cleanup Targets" });
  await targets.getByRole("button", { name: /Windows Artifacts/ }).click();
  await targets.getByRole("list", { name: "Windows Artifacts items" }).getByText(join(drive, "$RECYCLE.BIN.old")).waitFor();
  const suspicious = page.getByRole("region", { name: "Suspicious / Non-DJ Folders" });
  await suspicious.getByText("Old backup — likely not needed on a DJ drive").waitFor();

  // The report: first with a file where the Desktop folder belongs (the
  // failure in the danger box), then, the file gone, written into the Desktop
  // folder it makes and handed to the opener.
  await writeFile(join(suite.host().home, "Desktop"), "not a folder");
  await page.getByRole("button", { name: "Export Report" }).click();
  await page.getByRole("alert").getByText("Failed to write report: Not a directory (os error 20)").waitFor();
  await rm(join(suite.host().home, "Desktop"));
  await page.getByRole("button", { name: "Export Report" }).click();
  const status = page.getByRole("status").filter({ hasText: "VELMARIS_Organize_Report_CLEAN_DRIVE_" });
  const reportPath = (await status.locator("span").innerText()).trim();
  expect(await readFile(reportPath, "utf8")).toContain("<h2>5. Suspicious Folders</h2>");
  await expect
    .poll(async () =>
      (await suite.host().recorded()).filter((call) => call.command === "plugin:shell|open").map((call) => call.args),
    )
    .toContainEqual({ path: `file://${reportPath}` });

  // No: nothing moves.
  await suite.host().queueDialogAnswer(false);
  const asked = (await suite.host().questions()).length;
  await targets.getByRole("button", { name: "Clean All Junk (1 folders)" }).click();
  await expect.poll(async () => (await suite.host().questions()).length).toBe(asked + 1);
  expect(await exists(join(drive, "$RECYCLE.BIN.old"))).toBe(true);

  // The undo is offered once a trash of this visit moved something.
  expect(await page.getByRole("button", { name: "Undo Last Action" }).count()).toBe(0);
  await suite.host().queueDialogAnswer(true);
  await targets.getByRole("button", { name: "Clean All Junk (1 folders)" }).click();
  await toast(page, "success", "Cleaned 1 folders").waitFor();
  expect((await suite.host().questions()).at(-1)).toMatchObject({
    title: "Clean All Junk",
    kind: "warning",
    message: "Move 1 junk folders (1 files) to .kelv_trash?\n\nThis is reversible — files go to .kelv_trash on the drive.",
  });

  await suite.host().queueDialogAnswer(true);
  await suspicious.getByRole("button", { name: "Move All to .kelv_trash (1 folders)" }).click();
  await toast(page, "success", "Trashed 1 folder").waitFor();

  const trashed = (await readdir(join(drive, ".kelv_trash"))).sort();
  expect(trashed).toHaveLength(2);
  expect(trashed[0]).toMatch(/^\$RECYCLE\.BIN\.old_\d{6}$/);
  expect(trashed[1]).toMatch(/^Wedding Backup_\d{6}$/);
  expect(await exists(join(drive, "Wedding Backup"))).toBe(false);
  const manifest = JSON.parse(await readFile(join(drive, ".kelv_undo_manifest.json"), "utf8")) as unknown[];
  expect(manifest).toMatchObject([
    { action: "trash", original_path: join(drive, "Wedding Backup"), undoable: true },
    { action: "trash", original_path: join(drive, "$RECYCLE.BIN.old"), undoable: true },
  ]);

  // The view's undo: the newest entry brings the suspicious folder back.
  await page.getByRole("button", { name: "Undo Last Action" }).click();
  await toast(page, "success", `Undone: trash → ${join(drive, "Wedding Backup")}`).waitFor();
  expect(await readdir(join(drive, "Wedding Backup"))).toEqual(["photo.jpg"]);
});

test("a scattered video joins the drive's existing folder of another case; Merge All stays in the kept folder's parent", async () => {
  const video = 600_000;
  const drive = await scannedDrive("MOVE DRIVE", {
    "Music Videos/a.mp4": video,
    "Pop/b.mp4": video,
    "Karaoke/SC1 - Artist - One.zip": 20_000,
    "Karaoke/SC2 - Artist - Two.zip": 20_000,
    "Karaoke/SC3 - Artist - Three.zip": 20_000,
    "Karaoke 2019/SC4 - Artist - Four.zip": 20_000,
    "karaoke_old/SC5 - Artist - Five.zip": 20_000,
    "Archive/Karaoke/SC6 - Artist - Six.zip": 20_000,
  });
  const { page } = await suite.open({ storage: ONBOARDED });
  await analyze(page, "MOVE DRIVE");

  const videos = page.getByRole("group", { name: "Video Files Outside Video Folders" });
  await videos.getByText("Pop (1)").waitFor();
  await suite.host().queueDialogAnswer(true);
  await videos.getByRole("button", { name: "Move 1 files to music videos" }).click();
  await toast(page, "success", "Moved 1 file").waitFor();
  expect((await suite.host().questions()).at(-1)).toMatchObject({
    title: "Move Files",
    kind: "info",
    message: "Move 1 Video Files Outside Video Folders file to music videos?",
  });
  expect((await readdir(join(drive, "Music Videos"))).sort()).toEqual(["a.mp4", "b.mp4"]);
  expect(await readdir(drive)).not.toContain("music videos");
  expect(await exists(join(drive, "Pop", "b.mp4"))).toBe(false);

  const group = page.getByRole("group", { name: /folders with similar name "karaoke"/ });
  await group.getByText("KEEP").waitFor();
  await group.getByText("2 folders will merge into the largest").waitFor();
  const merges: unknown[] = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/ipc/wizard_rename_folder")) merges.push(request.postDataJSON());
  });
  // No: nothing merges, and the button stays.
  const asked = (await suite.host().questions()).length;
  await suite.host().queueDialogAnswer(false);
  await group.getByRole("button", { name: 'Merge All into "Karaoke"' }).click();
  await expect.poll(async () => (await suite.host().questions()).length).toBe(asked + 1);
  expect((await suite.host().questions()).at(-1)).toMatchObject({
    title: "Merge All",
    kind: "warning",
    buttons: "YesNo",
    message:
      'Merge 2 folders into "Karaoke"?\n\nTheir files move into it; a file whose name is taken there stays where it is. ' +
      "Undo Last Action does not reverse a merge.",
  });
  await group.getByRole("button", { name: 'Merge All into "Karaoke"', disabled: false }).waitFor();
  expect(merges).toEqual([]);
  expect(await exists(join(drive, "Karaoke 2019", "SC4 - Artist - Four.zip"))).toBe(true);

  await suite.host().queueDialogAnswer(true);
  await group.getByRole("button", { name: 'Merge All into "Karaoke"' }).click();
  // The command's own answer for each folder merged.
  const answers =
    "Merged 1 files into existing folder Karaoke; Merged 1 files into existing folder Karaoke. " +
    "The drive's profile keeps the old paths until the next scan. This merge cannot be undone.";
  await group.getByRole("status").getByText(answers, { exact: true }).waitFor();
  await toast(page, "success", answers).waitFor();
  expect(await group.getByRole("region", { name: "Left behind" }).count()).toBe(0);
  expect(await group.getByRole("button", { name: /to \.kelv_trash$/ }).count()).toBe(0);
  expect((await readdir(join(drive, "Karaoke"))).sort()).toEqual([
    "SC1 - Artist - One.zip",
    "SC2 - Artist - Two.zip",
    "SC3 - Artist - Three.zip",
    "SC4 - Artist - Four.zip",
    "SC5 - Artist - Five.zip",
  ]);
  expect(await exists(join(drive, "Karaoke 2019"))).toBe(false);
  expect(await exists(join(drive, "karaoke_old"))).toBe(false);
  // The folder in another parent is neither merged nor renamed.
  expect(await readdir(join(drive, "Archive", "Karaoke"))).toEqual(["SC6 - Artist - Six.zip"]);
});

test("failures: a vanished merge folder stops the merge, a vanished file fails its move", async () => {
  const drive = await scannedDrive("GONE DRIVE", {
    "Karaoke/SC1 - Artist - One.zip": 20_000,
    "Karaoke/SC2 - Artist - Two.zip": 20_000,
    "Karaoke 2019/SC3 - Artist - Three.zip": 20_000,
    "Downloads/c.mp4": 600_000,
  });
  const { page } = await suite.open({ storage: ONBOARDED });
  await analyze(page, "GONE DRIVE");
  await rm(join(drive, "Karaoke 2019"), { recursive: true });
  await rm(join(drive, "Downloads", "c.mp4"));

  const group = page.getByRole("group", { name: /folders with similar name "karaoke"/ });
  await suite.host().queueDialogAnswer(true);
  await group.getByRole("button", { name: 'Merge All into "Karaoke"' }).click();
  await group.getByRole("alert").getByText("Folder not found", { exact: true }).waitFor();
  expect(await group.getByRole("button", { name: /Merge All/ }).count()).toBe(0);

  const videos = page.getByRole("group", { name: "Video Files Outside Video Folders" });
  await suite.host().queueDialogAnswer(true);
  await videos.getByRole("button", { name: "Move 1 files to music videos" }).click();
  await toast(page, "warning", "Moved 0 files, 1 failed").waitFor();
  // The reason is listed under the move, not only counted.
  await videos
    .getByRole("region", { name: "Failed items" })
    .getByText(`Source not found: ${join(drive, "Downloads", "c.mp4")}`, { exact: true })
    .waitFor();
  expect(await exists(join(drive, "music videos", "c.mp4"))).toBe(false);
});

test("a later folder that fails stops the merge: what the earlier one merged is reported with the failed folder and its reason", async () => {
  const drive = await scannedDrive("HALF DRIVE", {
    "Karaoke/SC1 - Artist - One.zip": 20_000,
    "Karaoke/SC2 - Artist - Two.zip": 20_000,
    "Karaoke 2019/SC3 - Artist - Three.zip": 20_000,
    "karaoke_old/SC4 - Artist - Four.zip": 20_000,
  });
  const { page } = await suite.open({ storage: ONBOARDED });
  await analyze(page, "HALF DRIVE");

  const group = page.getByRole("group", { name: /folders with similar name "karaoke"/ });
  await group.getByText("2 folders will merge into the largest").waitFor();
  // The folders merge in the card's order: the last one is removed before the merge.
  const [first = "", last = ""] = await group
    .getByRole("listitem")
    .evaluateAll((rows) => rows.filter((row) => !(row.textContent ?? "").includes("KEEP")).map((row) => row.getAttribute("title") ?? ""));
  await rm(last, { recursive: true });

  await suite.host().queueDialogAnswer(true);
  await group.getByRole("button", { name: 'Merge All into "Karaoke"' }).click();
  const report =
    "Merged 1 files into existing folder Karaoke, 1 failed. The drive's profile keeps the old paths until the next scan. " +
    "This merge cannot be undone.";
  await toast(page, "warning", report).waitFor();
  await group.getByRole("status").getByText(report, { exact: true }).waitFor();
  const left = group.getByRole("region", { name: "Left behind" });
  expect((await left.getByRole("listitem").allInnerTexts()).map((text) => text.split("\n"))).toEqual([[last, "Folder not found"]]);
  expect(await exists(first)).toBe(false);
  expect((await readdir(join(drive, "Karaoke"))).length).toBe(3);
});

test("a merge whose names are all taken says so: nothing merged, each file left behind with its reason", async () => {
  const drive = await scannedDrive("TAKEN DRIVE", {
    "Karaoke/SC1 - Artist - One.zip": 20_000,
    "Karaoke/SC2 - Artist - Two.zip": 20_000,
    "karaoke_old/SC1 - Artist - One.zip": 10_000,
  });
  const { page } = await suite.open({ storage: ONBOARDED });
  await analyze(page, "TAKEN DRIVE");

  const group = page.getByRole("group", { name: /folders with similar name "karaoke"/ });
  await suite.host().queueDialogAnswer(true);
  await group.getByRole("button", { name: 'Merge All into "Karaoke"' }).click();
  // Nothing moved: the profile is still right, and the toast does not say otherwise.
  const answer = "Merged 0 files into existing folder Karaoke; 1 left behind. This merge cannot be undone.";
  await toast(page, "warning", answer).waitFor();
  await group.getByRole("status").getByText(answer, { exact: true }).waitFor();
  const left = group.getByRole("region", { name: "Left behind" });
  expect((await left.getByRole("listitem").allInnerTexts()).map((text) => text.split("\n"))).toEqual([
    [join(drive, "karaoke_old", "SC1 - Artist - One.zip"), `Name already taken in ${join(drive, "Karaoke")}`],
  ]);
  // Nothing replaced: both files are as they were.
  expect((await stat(join(drive, "Karaoke", "SC1 - Artist - One.zip"))).size).toBe(20_000);
  expect((await stat(join(drive, "karaoke_old", "SC1 - Artist - One.zip"))).size).toBe(10_000);
});

test("the ._ files are deleted on the scanned drive only, never beside it", async () => {
  const drive = await scannedDrive("META DRIVE", {
    "Music/track.mp3": 60_000,
    "Music/._track.mp3": 4096,
    "._cover.jpg": 4096,
  });
  // A folder above the scanned drive holds one as well: out of reach.
  const outside = join(fixtures, "._outside.mp3");
  await writeFile(outside, "x");
  const { page } = await suite.open({ storage: ONBOARDED });
  await analyze(page, "META DRIVE");

  expect(await tile(page, "._ Metadata")).toMatch(/\._ METADATA 2 8\.0 KB/i);
  const section = page.getByRole("region", { name: "macOS Metadata Junk (._ files)" });
  await section.getByText(join(drive, "Music"), { exact: true }).waitFor();
  await suite.host().queueDialogAnswer(true);
  await section.getByRole("button", { name: "Delete All ._ Metadata Files" }).click();
  await toast(page, "success", "Cleaned 2 metadata files").waitFor();
  expect((await suite.host().questions()).at(-1)).toMatchObject({ title: "Clean Metadata Files", kind: "warning" });
  expect(await readdir(join(drive, "Music"))).toEqual(["track.mp3"]);
  expect(await exists(join(drive, "._cover.jpg"))).toBe(false);
  expect(await exists(outside)).toBe(true);
});
