// The Clean Up Wizard against the real commands: a fixture drive is surveyed,
// its junk trashed and its loose files moved, the last move undone from the
// summary, and both downloads made in the page are checked line by line.
import { mkdir, mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ONBOARDED } from "./support/browser";
import { exists, writeTree } from "./support/fixtures";
import { useSuite } from "./support/suite";

const suite = useSuite();

let fixtures: string;

beforeAll(async () => {
  fixtures = await mkdtemp(join(tmpdir(), "velmaris-e2e-wizard-"));
});

afterAll(async () => {
  await rm(fixtures, { recursive: true, force: true });
});

async function openWizard(page: Page): Promise<void> {
  await page
    .getByRole("navigation", { name: "Main navigation" })
    .getByRole("button", { name: "Clean Up Wizard", exact: true })
    .click();
  await page.getByRole("heading", { name: "Clean Up Wizard", level: 1 }).waitFor();
}

async function survey(page: Page, drive: string): Promise<void> {
  await suite.host().queueDialogAnswer(drive);
  await page.getByRole("button", { name: "Select a drive to clean up..." }).click();
  await page.getByText(drive, { exact: true }).waitFor();
  await page.getByRole("button", { name: "Start Analysis" }).click();
  await page.getByRole("heading", { name: "Remove Junk" }).waitFor();
}

/** How a toast ends after a folder was renamed or merged. */
const PROFILE_NOTE = ". The drive's profile keeps the old paths until the next scan.";
/** How a merge's toast ends: it records no undo entry. */
const NO_UNDO = " This merge cannot be undone.";

function toast(page: Page, type: "success" | "error" | "info" | "warning", text: string) {
  return page.locator(`[data-toast-type=${type}]`).getByText(text, { exact: true });
}

async function next(page: Page, heading: string): Promise<void> {
  await page.getByRole("button", { name: "Next Step" }).click();
  await page.getByRole("heading", { name: heading }).waitFor();
}

/** From the junk step to the summary. */
async function toSummary(page: Page): Promise<void> {
  for (const heading of ["Organize Loose Files", "Folder Issues", "Outdated Formats", "Drive Performance", "Analysis Complete!"]) {
    await next(page, heading);
  }
}

describe("clean up wizard", () => {
  test("survey, remove junk, move loose files, undo from the summary, and the report", async () => {
    const drive = join(fixtures, "WIZARD DRIVE");
    await writeTree(drive, {
      ".Trashes/501/deleted.mp3": "x".repeat(100),
      "mix.part": "x".repeat(30),
      "song.mp3": "x".repeat(10),
      "Karaoke 2018/a.zip": "z",
      "virutal dj/one.xml": "1",
      "virutal dj/two.xml": "2",
      "virutal dj/three.xml": "3",
      "Music/Old/track.wma": "w",
    });
    await mkdir(join(drive, "Empty Folder"));
    const { page } = await suite.open({ storage: ONBOARDED });
    await openWizard(page);
    await survey(page, drive);

    await page.getByText("Step 1 of 6").waitFor();
    await page.getByText("17%", { exact: true }).waitFor();
    await page
      .getByText("Found 1 system junk folders, 1 partial downloads, and 1 empty folders (130 B total)", { exact: true })
      .waitFor();
    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Remove 3 items" }).click();
    await toast(page, "success", "Trashed 3 items (130 B moved to the drive's trash, .kelv_trash)").waitFor();
    expect((await suite.host().questions()).at(-1)).toMatchObject({
      title: "Remove 3 items",
      kind: "warning",
      message:
        "Move 3 junk items (130 B) to .kelv_trash?\n\nThey stay on the drive; Undo Last Action brings them back one at a time.",
    });
    expect((await readdir(join(drive, ".kelv_trash"))).sort()).toEqual([".Trashes", "Empty Folder", "mix.part"]);

    await next(page, "Organize Loose Files");
    await page.getByText("Found 2 files at the root level (40 B). These should be in folders.").waitFor();
    await suite.host().queueDialogAnswer(true);
    await page.getByRole("button", { name: "Move 2 files to suggested folders" }).click();
    // mix.part went to the trash a step earlier: only song.mp3 moves, and
    // the move that failed is counted and listed with its reason.
    await toast(page, "warning", "Moved 1 files into folders, 1 failed").waitFor();
    expect(
      await page.getByRole("region", { name: "Organize Loose Files" }).getByRole("region", { name: "Failed items" }).getByRole("listitem").allInnerTexts(),
    ).toEqual(["mix.part: No such file or directory (os error 2)"]);
    expect((await suite.host().questions()).at(-1)).toMatchObject({
      title: "Move Loose Files",
      kind: "warning",
      message: "Move 2 loose files (40 B) into their suggested folders?\n\nUndo Last Action brings them back one at a time.",
    });
    expect(await readFile(join(drive, "Audio", "song.mp3"), "utf8")).toBe("x".repeat(10));

    await next(page, "Folder Issues");
    await page.getByRole("region", { name: "Stale / Outdated" }).getByText("Karaoke 2018").waitFor();
    await next(page, "Outdated Formats");
    const [csv] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Export" }).click(),
    ]);
    const today = new Date().toISOString().slice(0, 10);
    expect(csv.suggestedFilename()).toBe(`outdated-wma-files-${today}.csv`);
    expect(await readFile(await csv.path(), "utf8")).toBe(
      `Path,Extension,Suggested Format\n"${join(drive, "Music", "Old", "track.wma")}",wma,mp3`,
    );
    await toast(page, "success", "Exported 1 .wma file paths").waitFor();

    await next(page, "Drive Performance");
    const [rating = "", protocol = ""] = (await page.getByTestId("speed-rating").innerText()).split(" — ");
    await page.getByText("Note: Speed results may be lower if cleanup actions were just performed.").waitFor();
    await next(page, "Analysis Complete!");

    // Issues: 1 system folder and 1 empty folder, 2 loose files (1), a stale
    // folder (2), a typo (1) and an outdated file (0.1): 6.1; two actions add
    // 6. The speed penalty depends on the machine, so it is read off the page.
    const speedPenalty = rating === "Critical" ? 15 : rating === "Slow" ? 8 : 0;
    const score = Math.min(100, Math.round(99.9 - speedPenalty));
    await page.getByTestId("health-score").getByText(String(score), { exact: true }).waitFor();
    const actions = page.getByRole("region", { name: "Actions Taken" });
    await actions.getByText("junk", { exact: true }).waitFor();
    await actions.getByText("1 items — 10 B", { exact: true }).waitFor();
    await page
      .getByText(
        "Trashed items stay on the drive in .kelv_trash: their space comes free only when you delete that folder. Until then, Undo Last Action brings them back.",
        { exact: true },
      )
      .waitFor();

    await page.getByRole("button", { name: "Undo Last Action" }).click();
    await toast(page, "success", `Undone: move → ${join(drive, "song.mp3")}`).waitFor();
    expect(await readFile(join(drive, "song.mp3"), "utf8")).toBe("x".repeat(10));
    expect(await exists(join(drive, "Audio", "song.mp3"))).toBe(false);

    const [report] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Export Report" }).click(),
    ]);
    expect(report.suggestedFilename()).toBe(`cleanup-report-WIZARD DRIVE-${today}.txt`);
    const lines = (await readFile(await report.path(), "utf8")).split("\n");
    expect(lines.slice(0, 3)).toEqual(["Velmaris — Clean Up Report", "=".repeat(50), `Drive: ${drive}`]);
    expect(lines).toContain("Junk folders + empties:    2");
    expect(lines).toContain("  .wma: 1 files (1 B) → .mp3");
    expect(lines).toContain(`Rating: ${rating} — ${protocol}`);
    const actionsAt = lines.indexOf("ACTIONS TAKEN (2)");
    expect(lines.slice(actionsAt + 2, actionsAt + 8)).toEqual([
      "  - remove_junk: 3 items (130 B)",
      "      Trashed: .Trashes",
      "      Trashed: mix.part",
      "      Trashed: Empty Folder",
      "  - move_loose_files: 1 items (10 B)",
      "      song.mp3 → Audio",
    ]);
    expect(lines.at(-1)).toBe("");
    await toast(page, "success", "Report exported successfully!").waitFor();
  });

  test("a failed survey returns to the picker with the error", async () => {
    const gone = join(fixtures, "UNPLUGGED");
    const { page } = await suite.open({ storage: ONBOARDED });
    await openWizard(page);
    await suite.host().queueDialogAnswer(gone);
    await page.getByRole("button", { name: "Select a drive to clean up..." }).click();
    await page.getByRole("button", { name: "Start Analysis" }).click();
    await toast(page, "error", `Drive not found: ${gone}`).waitFor();
    await page.getByRole("heading", { name: "Let's clean up your drive" }).waitFor();
  });

  test("a typo is fixed by a rename and a similar group merged", async () => {
    const drive = join(fixtures, "TIDY DRIVE");
    await writeTree(drive, {
      // A misspelling in mixed case is corrected in the case of its first letter.
      "Virutal DJ/a.xml": "a",
      "Karaoke Hits/one.zip": "1",
      "karaoke old/two.zip": "2",
    });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openWizard(page);
    await survey(page, drive);
    await next(page, "Organize Loose Files");
    await page.getByText("No loose files at root! Everything is in folders.").waitFor();
    await next(page, "Folder Issues");

    await page.getByRole("region", { name: "Typos" }).getByRole("button", { name: "Fix" }).click();
    await toast(page, "success", `Renamed → Virtual DJ${PROFILE_NOTE}`).waitFor();
    expect(await exists(join(drive, "Virtual DJ", "a.xml"))).toBe(true);

    const similar = page.getByRole("region", { name: "Similar Folders" });
    await similar.getByText("Consider merging 2 'karaoke' folders into one").waitFor();
    // No: nothing merges.
    const asked = (await suite.host().questions()).length;
    await suite.host().queueDialogAnswer(false);
    await similar.getByRole("button", { name: "Merge All" }).click();
    await expect.poll(async () => (await suite.host().questions()).length).toBe(asked + 1);
    expect((await suite.host().questions()).at(-1)).toMatchObject({
      title: "Merge All",
      kind: "warning",
      buttons: "YesNo",
      // One folder merges into the other, whichever the survey listed first.
      message: expect.stringMatching(
        /^Merge 1 folder into "(Karaoke Hits|karaoke old)"\?\n\nTheir files move into it; a file whose name is taken there stays where it is\. Undo Last Action does not reverse a merge\.$/,
      ),
    });
    await similar.getByRole("button", { name: "Merge All", disabled: false }).waitFor();
    expect((await readdir(join(drive, "Karaoke Hits"))).sort()).toEqual(["one.zip"]);
    expect((await readdir(join(drive, "karaoke old"))).sort()).toEqual(["two.zip"]);

    await suite.host().queueDialogAnswer(true);
    await similar.getByRole("button", { name: "Merge All" }).click();
    await page
      .locator("[data-toast-type=success]")
      .getByText(/^Merged 1 files into existing folder .* This merge cannot be undone\.$/)
      .waitFor();
    const merged = (await readdir(drive)).filter((name) => name.toLowerCase().startsWith("karaoke"));
    expect(merged.length).toBe(1);
    expect((await readdir(join(drive, merged[0] ?? ""))).sort()).toEqual(["one.zip", "two.zip"]);

    // The merge left no undo entry: the undo right after it reverts the rename, and says so.
    await next(page, "Outdated Formats");
    await next(page, "Drive Performance");
    await next(page, "Analysis Complete!");
    await page.getByRole("button", { name: "Undo Last Action" }).click();
    await toast(page, "success", `Undone: rename → ${join(drive, "Virutal DJ")}`).waitFor();
    expect(await exists(join(drive, "Virutal DJ", "a.xml"))).toBe(true);
  });

  test("tiny folders are asked about first: No keeps everything, Yes trashes them and offers the undo", async () => {
    const drive = join(fixtures, "TINY DRIVE");
    await writeTree(drive, {
      "Karaoke 2018/a.zip": "a",
      "Karaoke 2018/b.zip": "b",
      "Karaoke 2018/c.zip": "c",
      "Odd Folder/one.mp3": "x".repeat(1000),
      // Not tiny: system junk only, and a folder with a sub-folder.
      "Junk Only/.DS_Store": "d",
      "Junk Only/Thumbs.db": "t",
      "Parent/a.mp3": "a",
      "Parent/Sub/b.mp3": "b",
    });
    const { page } = await suite.open({ storage: ONBOARDED });
    const trashCalls: unknown[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/ipc/wizard_delete_folders")) trashCalls.push(request.postDataJSON());
    });
    await openWizard(page);
    await survey(page, drive);
    await next(page, "Organize Loose Files");
    await next(page, "Folder Issues");

    const tiny = page.getByRole("region", { name: "Tiny Folders (1-2 files)" });
    expect((await tiny.getByRole("listitem").allInnerTexts()).map((text) => text.split(/\s+/).join(" "))).toEqual([
      "Odd Folder 1 file 1000 B",
    ]);

    const asked = (await suite.host().questions()).length;
    await suite.host().queueDialogAnswer(false);
    await tiny.getByRole("button", { name: "Move All to Trash" }).click();
    await expect.poll(async () => (await suite.host().questions()).length).toBe(asked + 1);
    expect((await suite.host().questions()).at(-1)).toMatchObject({
      title: "Move All to Trash",
      kind: "warning",
      message:
        "Move 1 tiny folder (1000 B) to .kelv_trash?\n\nThey stay on the drive; Undo Last Action brings them back one at a time.",
    });
    // Answered once the button is enabled again; a trash would have been asked for by then.
    await tiny.getByRole("button", { name: "Move All to Trash", disabled: false }).waitFor();
    expect(trashCalls).toEqual([]);
    expect(await exists(join(drive, ".kelv_trash"))).toBe(false);
    expect(await readFile(join(drive, "Odd Folder", "one.mp3"), "utf8")).toBe("x".repeat(1000));

    await suite.host().queueDialogAnswer(true);
    await tiny.getByRole("button", { name: "Move All to Trash" }).click();
    await toast(page, "success", "Trashed 1 tiny folders").waitFor();
    expect(trashCalls).toEqual([{ drivePath: drive, paths: [join(drive, "Odd Folder")] }]);
    const trashed = await readdir(join(drive, ".kelv_trash"));
    expect(trashed).toHaveLength(1);
    expect(trashed[0]).toMatch(/^Odd Folder_\d{6}$/);
    expect((await readdir(drive)).sort()).toEqual([".kelv_trash", ".kelv_undo_manifest.json", "Junk Only", "Karaoke 2018", "Parent"]);

    await next(page, "Outdated Formats");
    await next(page, "Drive Performance");
    await next(page, "Analysis Complete!");
    await page.getByRole("button", { name: "Undo Last Action" }).click();
    await toast(page, "success", `Undone: trash → ${join(drive, "Odd Folder")}`).waitFor();
    expect(await readFile(join(drive, "Odd Folder", "one.mp3"), "utf8")).toBe("x".repeat(1000));
  });

  test("Undo Last Action is offered for a drive trashed before this visit, and not for one with nothing to undo", async () => {
    const untouched = join(fixtures, "UNTOUCHED DRIVE");
    const trashedBefore = join(fixtures, "TRASHED DRIVE");
    await writeTree(untouched, { "Music/a.mp3": "a" });
    await writeTree(trashedBefore, { "Music/a.mp3": "a", "Old Stuff/b.mp3": "b", "Gone/c.mp3": "c" });
    await suite.host().invoke("wizard_delete_folders", { drivePath: trashedBefore, paths: [join(trashedBefore, "Gone")] });
    await suite.host().invoke("wizard_delete_folders", { drivePath: trashedBefore, paths: [join(trashedBefore, "Old Stuff")] });
    expect(await exists(join(trashedBefore, "Old Stuff"))).toBe(false);
    // "Gone" is deleted from the trash by hand, to free its space.
    const goneInTrash = (await readdir(join(trashedBefore, ".kelv_trash"))).find((name) => name.startsWith("Gone_")) ?? "";
    expect(goneInTrash).not.toBe("");
    await rm(join(trashedBefore, ".kelv_trash", goneInTrash), { recursive: true });

    const { page } = await suite.open({ storage: ONBOARDED });
    await openWizard(page);
    await survey(page, untouched);
    await toSummary(page);
    await page.getByRole("button", { name: "Export Report" }).waitFor();
    expect(await page.getByRole("button", { name: "Undo Last Action" }).count()).toBe(0);
    expect(await page.getByText("Trashed items stay on the drive in .kelv_trash", { exact: false }).count()).toBe(0);

    await page.getByRole("button", { name: "Clean Another Drive" }).click();
    await suite.host().queueDialogAnswer(trashedBefore);
    await page.getByRole("button", { name: untouched }).click();
    await page.getByText(trashedBefore, { exact: true }).waitFor();
    await page.getByRole("button", { name: "Start Analysis" }).click();
    await page.getByRole("heading", { name: "Remove Junk" }).waitFor();
    await toSummary(page);
    expect(await page.getByRole("region", { name: "Actions Taken" }).count()).toBe(0);
    await page.getByRole("button", { name: "Undo Last Action" }).click();
    await toast(page, "success", `Undone: trash → ${join(trashedBefore, "Old Stuff")}`).waitFor();
    expect(await readFile(join(trashedBefore, "Old Stuff", "b.mp3"), "utf8")).toBe("b");
    // Nothing came back: a warning, not a success.
    await page.getByRole("button", { name: "Undo Last Action" }).click();
    await toast(page, "warning", `Nothing to restore: ${join(trashedBefore, ".kelv_trash", goneInTrash)} is no longer there`).waitFor();
  });

  test("a merge whose names are taken reports what moved and lists each file left behind", async () => {
    const drive = join(fixtures, "TAKEN DRIVE");
    await writeTree(drive, {
      "Karaoke Hits/one.zip": "1",
      "Karaoke Hits/three.zip": "3",
      "karaoke old/one.zip": "the other 1",
      "karaoke old/two.zip": "2",
    });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openWizard(page);
    await survey(page, drive);
    await next(page, "Organize Loose Files");
    await next(page, "Folder Issues");
    const similar = page.getByRole("region", { name: "Similar Folders" });
    await suite.host().queueDialogAnswer(true);
    await similar.getByRole("button", { name: "Merge All" }).click();
    await page.locator("[data-toast-type=warning]").getByText(/; 1 left behind\. The drive's profile keeps the old paths until the next scan\. This merge cannot be undone\.$/).waitFor();

    // The folder merged into is whichever the survey listed first: the one now holding three files.
    const [target = "", other = ""] = (await readdir(drive)).filter((name) => name.toLowerCase().startsWith("karaoke"));
    const [into, from] = (await readdir(join(drive, target))).length === 3 ? [target, other] : [other, target];
    await toast(page, "warning", `Merged 1 files into existing folder ${into}; 1 left behind${PROFILE_NOTE}${NO_UNDO}`).waitFor();
    const left = similar.getByRole("region", { name: "Left behind" });
    expect((await left.getByRole("listitem").allInnerTexts()).map((text) => text.split("\n"))).toEqual([
      [join(drive, from, "one.zip"), `Name already taken in ${join(drive, into)}`],
    ]);
    expect(await readdir(join(drive, from))).toEqual(["one.zip"]);
    expect((await readFile(join(drive, into, "one.zip"), "utf8")).length).toBe(from === "karaoke old" ? 1 : 11);
  });

  test("a typo fixed where the corrected name exists is a merge: reported as one, each file left behind listed", async () => {
    const drive = join(fixtures, "TYPO TAKEN DRIVE");
    await writeTree(drive, {
      "virutal dj/a.xml": "the new a",
      "virutal dj/b.xml": "b",
      "virtual dj/a.xml": "the old a",
    });
    const { page } = await suite.open({ storage: ONBOARDED });
    await openWizard(page);
    await survey(page, drive);
    await next(page, "Organize Loose Files");
    await next(page, "Folder Issues");

    const typos = page.getByRole("region", { name: "Typos" });
    await typos.getByRole("button", { name: "Fix" }).click();
    await toast(page, "warning", `Merged 1 files into existing folder virtual dj; 1 left behind${PROFILE_NOTE}${NO_UNDO}`).waitFor();
    const left = typos.getByRole("region", { name: "Left behind" });
    expect((await left.getByRole("listitem").allInnerTexts()).map((text) => text.split("\n"))).toEqual([
      [join(drive, "virutal dj", "a.xml"), `Name already taken in ${join(drive, "virtual dj")}`],
    ]);
    expect((await readdir(join(drive, "virtual dj"))).sort()).toEqual(["a.xml", "b.xml"]);
    expect(await readFile(join(drive, "virtual dj", "a.xml"), "utf8")).toBe("the old a");
    expect(await readFile(join(drive, "virutal dj", "a.xml"), "utf8")).toBe("the new a");
  });
});
